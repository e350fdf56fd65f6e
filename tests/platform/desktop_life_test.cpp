// Termination signals as requests on the GUI thread, and one running instance per program
// folder over a local socket and a lock.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

#include "platform/single_instance.h"
#include "platform/termination_signals.h"

class DesktopLifeTest : public QObject {
  Q_OBJECT

 private slots:
  void aStormIsOneRequest();
  void eachSignalIsARequest();
  void aSignalAfterTheEndIsIgnored();
  void secondStartOverTheSameFolder();
  void anotherFolderRunsBesideIt();
  void staleSocketDoesNotBlock();
};

void DesktopLifeTest::aStormIsOneRequest() {
  TTerminationSignals termination;
  QSignalSpy requests(&termination, &TTerminationSignals::Requested);
  // The handler only notes the signal: nothing happens until the GUI thread reads it.
  for (int i = 0; i < 100; ++i) ::raise(SIGTERM);
  QCOMPARE(requests.count(), 0);
  QTRY_COMPARE(requests.count(), 1);
  QCOMPARE(requests.at(0).at(0).toInt(), SIGTERM);
  QTest::qWait(50);
  QCOMPARE(requests.count(), 1);
}

void DesktopLifeTest::eachSignalIsARequest() {
  TTerminationSignals termination;
  QSignalSpy requests(&termination, &TTerminationSignals::Requested);
  for (const int s : {SIGHUP, SIGINT, SIGTERM}) {
    ::raise(s);
    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(requests.takeFirst().at(0).toInt(), s);
  }
}

void DesktopLifeTest::aSignalAfterTheEndIsIgnored() {
  // The program is ending (its window already saved): a repeated SIGTERM from a session manager
  // must not turn the exit status into a signal's. With the default action back this kills the
  // test.
  { TTerminationSignals termination; }
  ::raise(SIGTERM);
  ::raise(SIGHUP);
  struct sigaction now = {};
  QCOMPARE(sigaction(SIGINT, nullptr, &now), 0);
  QVERIFY(now.sa_handler == SIG_IGN);
}

void DesktopLifeTest::secondStartOverTheSameFolder() {
  QTemporaryDir runtime, folder;
  TSingleInstance first(folder.path().toStdString() + "/", runtime.path());
  QVERIFY(first.Claim());
  QSignalSpy activations(&first, &TSingleInstance::ActivationRequested);

  // The same folder by another path: the real path decides.
  const QString link = runtime.path() + QStringLiteral("/link");
  QVERIFY(QFile::link(folder.path(), link));
  auto second = std::async(std::launch::async, [&] {
    TSingleInstance again(link.toStdString(), runtime.path());
    return again.Claim();
  });
  QTRY_COMPARE(activations.count(), 1);
  QVERIFY(!second.get());
}

void DesktopLifeTest::anotherFolderRunsBesideIt() {
  QTemporaryDir runtime, one, two;
  TSingleInstance first(one.path().toStdString(), runtime.path());
  TSingleInstance other(two.path().toStdString(), runtime.path());
  QVERIFY(first.Claim());
  QVERIFY(other.Claim());
  QVERIFY(first.SocketPath() != other.SocketPath());
}

void DesktopLifeTest::staleSocketDoesNotBlock() {
  QTemporaryDir runtime, folder;
  QString path;
  {
    TSingleInstance probe(folder.path().toStdString(), runtime.path());
    path = probe.SocketPath();
  }
  // A socket file that nobody listens on, as a killed process leaves it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
  QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  QVERIFY(QFile::exists(path));

  TSingleInstance next(folder.path().toStdString(), runtime.path());
  QVERIFY(next.Claim());
  QSignalSpy activations(&next, &TSingleInstance::ActivationRequested);
  auto later = std::async(std::launch::async, [&] {
    TSingleInstance again(folder.path().toStdString(), runtime.path());
    return again.Claim();
  });
  QTRY_COMPARE(activations.count(), 1);
  QVERIFY(!later.get());
}

QTEST_GUILESS_MAIN(DesktopLifeTest)
#include "desktop_life_test.moc"
