#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");

// How long a later start tries to reach the running one: it may still be setting up its socket
// or be busy loading a large glossary.
constexpr int kReachMs = 4000;

QString RealPath(const std::string& folder) {
  const QFileInfo info(QString::fromStdString(folder));
  const QString real = info.canonicalFilePath();
  return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

}  // namespace

TSingleInstance::TSingleInstance(const std::string& programFolder, QString runtimeFolder,
                                 QObject* parent)
    : QObject(parent) {
  if (runtimeFolder.isEmpty())
    runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtimeFolder.isEmpty()) runtimeFolder = QDir::tempPath();
  const QByteArray key =
      QCryptographicHash::hash(RealPath(programFolder).toUtf8(), QCryptographicHash::Sha256)
          .toHex()
          .left(32);
  Base = runtimeFolder + QStringLiteral("/trelvana-") + QString::fromLatin1(key);
}

TSingleInstance::~TSingleInstance() { Release(); }

void TSingleInstance::Release() {
  if (Server) Server->close();  // removes the socket file
  if (LockFd >= 0) ::close(LockFd);
  LockFd = -1;
}

bool TSingleInstance::Claim() {
  const QByteArray lockPath = QFile::encodeName(Base + QStringLiteral(".lock"));
  LockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock file (no runtime folder we can write) the program runs as it always did.
  if (LockFd < 0) return true;
  int locked;
  do {
    locked = ::flock(LockFd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    Listen();
    return true;
  }
  const bool heldByAnother = errno == EWOULDBLOCK;
  ::close(LockFd);
  LockFd = -1;
  if (!heldByAnother) return true;
  // The lock's holder runs over this folder: never a second window, also when it can't be
  // reached in time.
  AskRunningOne();
  return false;
}

void TSingleInstance::Listen() {
  Server = new QLocalServer(this);
  Server->setSocketOptions(QLocalServer::UserAccessOption);
  // We hold the lock, so a socket file there is a dead process's.
  QLocalServer::removeServer(SocketPath());
  if (!Server->listen(SocketPath())) {
    qWarning("trelvana: cannot listen on %s: %s", qPrintable(SocketPath()),
             qPrintable(Server->errorString()));
    return;
  }
  connect(Server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = Server->nextPendingConnection()) {
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (!peer->canReadLine()) return;
        const QByteArray line = peer->readLine();
        if (line == kRaise) emit ActivationRequested();
        peer->write(kDone);
        peer->disconnectFromServer();
      });
    }
  });
}

bool TSingleInstance::AskRunningOne() const {
  const QDeadlineTimer deadline(kReachMs);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (socket.waitForConnected(500)) {
      socket.write(kRaise);
      socket.waitForBytesWritten(1000);
      // The answer comes once the window was brought forward.
      while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
      }
      return socket.canReadLine() && socket.readLine() == kDone;
    }
    QThread::msleep(20);
  }
  return false;
}

void BringForward(QWidget& window) {
  if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}
