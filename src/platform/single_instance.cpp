#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");

// How long a later start tries to reach the running one: it may still be setting up its socket
// or be busy loading a large glossary.
constexpr int kReachMs = 4000;

// What the listening side reads of one connection at most ("raise\n" and room to spare), and
// how long it waits for that.
constexpr qint64 kMaxRequest = 64;
constexpr int kPeerMs = 3000;

QString RealPath(const std::string& folder) {
  const QFileInfo info(QString::fromStdString(folder));
  const QString real = info.canonicalFilePath();
  return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

// The holder's process id from the lock file's text; 0 when there is none.
long ReadHolder(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}

void WriteHolder(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0) return;
  // Without it a later start only cannot name us.
  [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
}

}  // namespace

QString NotAnsweringText(long pid) {
  return pid > 0 ? QStringLiteral(
                       "Trelvana už nad touto složkou běží (proces %1), ale "
                       "neodpovídá.")
                       .arg(pid)
                 : QStringLiteral("Trelvana už nad touto složkou běží, ale neodpovídá.");
}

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

TInstanceClaim TSingleInstance::Claim() {
  const QByteArray lockPath = QFile::encodeName(Base + QStringLiteral(".lock"));
  LockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (LockFd < 0) return TInstanceClaim::Ours;
  int locked;
  do {
    locked = ::flock(LockFd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    WriteHolder(LockFd);
    Listen();
    return TInstanceClaim::Ours;
  }
  const bool heldByAnother = errno == EWOULDBLOCK;
  if (heldByAnother) Holder = ReadHolder(LockFd);
  ::close(LockFd);
  LockFd = -1;
  if (!heldByAnother) return TInstanceClaim::Ours;
  // The lock's holder runs over this folder: never a second window, also when it can't be
  // reached in time.
  return AskRunningOne() ? TInstanceClaim::Raised : TInstanceClaim::NotAnswering;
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
    while (QLocalSocket* peer = Server->nextPendingConnection()) Serve(peer);
  });
}

void TSingleInstance::Serve(QLocalSocket* peer) {
  // A bounded buffer and a deadline: whatever connects to the socket costs a few bytes and a
  // few seconds at most.
  peer->setReadBufferSize(kMaxRequest);
  const auto drop = [peer] {
    peer->abort();
    peer->deleteLater();
  };
  QTimer::singleShot(kPeerMs, peer, drop);
  connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
  connect(peer, &QLocalSocket::readyRead, this, [this, peer, drop] {
    if (!peer->canReadLine()) {
      if (peer->bytesAvailable() >= kMaxRequest) drop();
      return;
    }
    const QByteArray line = peer->readLine(kMaxRequest + 1);
    if (line == kRaise) emit ActivationRequested();
    peer->write(kDone);
    peer->disconnectFromServer();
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
