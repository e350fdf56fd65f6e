// Termination signals as requests on the GUI thread, and one running instance per program
// folder over a local socket and a lock.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>

#include "platform/single_instance.h"
#include "platform/termination_signals.h"

namespace {

// A connection to `path` of our own, without Qt.
int Connect(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the other side closes `fd` within `ms` (end of data or a reset).
bool ClosedWithin(int fd, int ms) {
  pollfd p = {fd, POLLIN, 0};
  char byte;
  while (::poll(&p, 1, ms) == 1) {
    const ssize_t n = ::recv(fd, &byte, 1, 0);
    if (n <= 0) return true;
  }
  return false;
}

}  // namespace

class DesktopLifeTest : public QObject {
  Q_OBJECT

 private slots:
  void aStormIsOneRequest();
  void eachSignalIsARequest();
  void aSignalAfterTheEndEndsWithTheCloseStatus();
  void secondStartOverTheSameFolder();
  void anotherFolderRunsBesideIt();
  void staleSocketDoesNotBlock();
  void aHolderThatDoesNotAnswerIsNamed();
  void aLongRequestIsCutOff();
  void aSilentConnectionIsDropped();
};

void DesktopLifeTest::aStormIsOneRequest() {
  TTerminationSignals termination;
  QSignalSpy requests(&termination, &TTerminationSignals::Requested);
  // The handler only notes the signal: nothing happens until the GUI thread reads it.
  for (int i = 0; i < 100; ++i) ::raise(SIGTERM);
  // No event loop has run since the signals were raised, so the count must still be zero;
  // QTRY_COMPARE is the first to process events.
  QCOMPARE(requests.count(), 0);
  QTRY_COMPARE(requests.count(), 1);
  QCOMPARE(requests.at(0).at(0).toInt(), SIGTERM);
  // A second request could still come late, so the loop runs 50 ms more before the final count.
  QTest::qWait(50);
  QCOMPARE(requests.count(), 1);
}

void DesktopLifeTest::eachSignalIsARequest() {
  TTerminationSignals termination;
  QSignalSpy requests(&termination, &TTerminationSignals::Requested);
  for (const int s : {SIGHUP, SIGINT, SIGTERM}) {
    ::raise(s);
    QTRY_COMPARE(requests.count(), 1);
    // takeFirst empties the spy, so the expected count is 1 again for the next signal.
    QCOMPARE(requests.takeFirst().at(0).toInt(), s);
  }
}

void DesktopLifeTest::aSignalAfterTheEndEndsWithTheCloseStatus() {
  // The program is ending (its window already saved): a repeated SIGTERM from a session manager
  // must neither turn the exit status into a signal's nor wait for a teardown that hangs.
  const struct { int Signal, Status; } cases[] = {{SIGTERM, 1}, {SIGHUP, 0}, {SIGINT, 0}};
  for (const auto& c : cases) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      { TTerminationSignals termination; }
      if (c.Status != 0) TTerminationSignals::SetEndStatus(c.Status);
      ::raise(c.Signal);
      ::_exit(99);  // the signal was lost
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY2(WIFEXITED(status), "ended by the signal");
    QCOMPARE(WEXITSTATUS(status), c.Status);
  }
}

void DesktopLifeTest::secondStartOverTheSameFolder() {
  QTemporaryDir runtime, folder;
  TSingleInstance first(folder.path().toStdString() + "/", runtime.path());
  QVERIFY(first.Claim() == TInstanceClaim::Ours);
  QSignalSpy activations(&first, &TSingleInstance::ActivationRequested);

  // The same folder by another path: the real path decides.
  const QString link = runtime.path() + QStringLiteral("/link");
  QVERIFY(QFile::link(folder.path(), link));
  auto second = std::async(std::launch::async, [&] {
    TSingleInstance again(link.toStdString(), runtime.path());
    return again.Claim();
  });
  QTRY_COMPARE(activations.count(), 1);
  QVERIFY(second.get() == TInstanceClaim::Raised);
}

void DesktopLifeTest::anotherFolderRunsBesideIt() {
  QTemporaryDir runtime, one, two;
  TSingleInstance first(one.path().toStdString(), runtime.path());
  TSingleInstance other(two.path().toStdString(), runtime.path());
  QVERIFY(first.Claim() == TInstanceClaim::Ours);
  QVERIFY(other.Claim() == TInstanceClaim::Ours);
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
  QVERIFY(next.Claim() == TInstanceClaim::Ours);
  QSignalSpy activations(&next, &TSingleInstance::ActivationRequested);
  auto later = std::async(std::launch::async, [&] {
    TSingleInstance again(folder.path().toStdString(), runtime.path());
    return again.Claim();
  });
  QTRY_COMPARE(activations.count(), 1);
  QVERIFY(later.get() == TInstanceClaim::Raised);
}

void DesktopLifeTest::aHolderThatDoesNotAnswerIsNamed() {
  QTemporaryDir runtime, folder;
  TSingleInstance first(folder.path().toStdString(), runtime.path());
  QVERIFY(first.Claim() == TInstanceClaim::Ours);
  // This thread runs no event loop meanwhile: the holder is as good as stopped.
  TSingleInstance again(folder.path().toStdString(), runtime.path());
  auto second = std::async(std::launch::async, [&] { return again.Claim(); });
  QVERIFY(second.get() == TInstanceClaim::NotAnswering);
  QCOMPARE(again.HolderPid(), long(::getpid()));
  QVERIFY(NotAnsweringText(again.HolderPid()).contains(QString::number(::getpid())));
}

void DesktopLifeTest::aLongRequestIsCutOff() {
  QTemporaryDir runtime, folder;
  TSingleInstance first(folder.path().toStdString(), runtime.path());
  QVERIFY(first.Claim() == TInstanceClaim::Ours);
  QSignalSpy activations(&first, &TSingleInstance::ActivationRequested);
  const int fd = Connect(first.SocketPath());
  QVERIFY(fd >= 0);
  // 4 MB without a line end, far more than the socket's buffers hold: the holder must stop
  // reading and drop us, not keep it all.
  auto sent = std::async(std::launch::async, [fd] {
    const std::string chunk(65536, 'a');
    size_t total = 0;
    while (total < (4u << 20)) {
      const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      total += size_t(n);
    }
    return total;
  });
  QTRY_VERIFY_WITH_TIMEOUT(sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                           10000);
  QVERIFY(sent.get() < (4u << 20));
  QCOMPARE(activations.count(), 0);
  ::close(fd);
}

void DesktopLifeTest::aSilentConnectionIsDropped() {
  QTemporaryDir runtime, folder;
  TSingleInstance first(folder.path().toStdString(), runtime.path());
  QVERIFY(first.Claim() == TInstanceClaim::Ours);
  const int fd = Connect(first.SocketPath());
  QVERIFY(fd >= 0);
  auto closed = std::async(std::launch::async, [fd] { return ClosedWithin(fd, 10000); });
  QTRY_VERIFY_WITH_TIMEOUT(closed.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                           12000);
  QVERIFY(closed.get());
  ::close(fd);
}

QTEST_GUILESS_MAIN(DesktopLifeTest)
#include "desktop_life_test.moc"
