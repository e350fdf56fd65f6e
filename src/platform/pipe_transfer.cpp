/*
 * Moves clipboard bytes through pipes with non-blocking descriptors, driven by a socket notifier
 * and a single-shot timer. In both classes every ending goes through Finish, which closes the
 * descriptor and sets Fd to -1; that value marks the transfer as over and makes a second Finish
 * harmless. The reader gathers bytes until end of file and hands them to its callback, while the
 * writer sends its buffer and then deletes itself.
 */
#include "platform/pipe_transfer.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>

namespace {

// The read and write loops run until EAGAIN; on a blocking descriptor that last call would freeze
// the event loop.
void MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

constexpr qsizetype kChunk = 64 * 1024;

}  // namespace

TPipeReader::TPipeReader(int fd, TDone done, int timeoutMs, qsizetype cap, QObject* parent)
    : QObject(parent),
      Fd(fd),
      Done(std::move(done)),
      Cap(cap),
      Deadline(QDateTime::currentMSecsSinceEpoch() + timeoutMs),
      Notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
      Timer(new QTimer(this)) {
  MakeNonBlocking(fd);
  connect(Notifier, &QSocketNotifier::activated, this, [this] { ReadAvailable(); });
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, this, [this] { Finish(std::nullopt); });
  // A coarse timer may fire up to 5% early; the time limit is a promise to the user.
  Timer->setTimerType(Qt::PreciseTimer);
  Timer->start(timeoutMs);
}

TPipeReader::~TPipeReader() {
  if (Fd >= 0) close(Fd);
}

bool TPipeReader::ReadAvailable() {
  for (;;) {
    // Data.size() is at most Cap here, so `want` is at least 1 and a read of 0 can only mean end
    // of file. With Cap 10 and 8 bytes held, `want` is 3: getting 3 makes 11 and fails, getting 2
    // makes 10 and goes on.
    const qsizetype old = Data.size();
    // Never more than one byte past the cap: that byte is enough to know it was too much.
    const qsizetype want = std::min(kChunk, Cap + 1 - old);
    Data.resize(old + want);
    const ssize_t got = read(Fd, Data.data() + old, size_t(want));
    if (got > 0) {
      Data.resize(old + got);
      if (Data.size() > Cap) {
        Finish(std::nullopt);
        return true;
      }
      continue;
    }
    // Drops the room added for this read, so that Data holds only received bytes.
    Data.resize(old);
    if (got == 0) {
      Finish(std::move(Data));
      return true;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
    Finish(std::nullopt);
    return true;
  }
}

void TPipeReader::Wait() {
  while (Fd >= 0) {
    // The timer can't fire while this loop keeps the event loop from running, so the limit is
    // checked against Deadline. The time left is worked out anew each round, because poll may
    // return early on a signal.
    const qint64 left = Deadline - QDateTime::currentMSecsSinceEpoch();
    if (left <= 0) {
      Finish(std::nullopt);
      return;
    }
    pollfd p{Fd, POLLIN, 0};
    if (poll(&p, 1, int(left)) > 0) ReadAvailable();
  }
}

void TPipeReader::Cancel() {
  // Cleared first, since Finish runs whatever callback is still set.
  Done = nullptr;
  Finish(std::nullopt);
}

void TPipeReader::Finish(std::optional<QByteArray> result) {
  if (Fd < 0) return;
  Notifier->setEnabled(false);
  Timer->stop();
  close(Fd);
  Fd = -1;
  // `done` may destroy this reader: run it from a copy, as the last thing.
  TDone done = std::move(Done);
  if (done) done(std::move(result));
}

TPipeWriter::TPipeWriter(int fd, QByteArray data, int timeoutMs, QObject* parent)
    : QObject(parent),
      Fd(fd),
      Data(std::move(data)),
      Notifier(new QSocketNotifier(fd, QSocketNotifier::Write, this)),
      Timer(new QTimer(this)) {
  MakeNonBlocking(fd);
  connect(Notifier, &QSocketNotifier::activated, this, &TPipeWriter::WriteAvailable);
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, this, &TPipeWriter::Finish);
  Timer->setTimerType(Qt::PreciseTimer);
  Timer->start(timeoutMs);
}

TPipeWriter::~TPipeWriter() {
  if (Fd >= 0) close(Fd);
}

void TPipeWriter::WriteAvailable() {
  while (Written < Data.size()) {
    const ssize_t put = write(Fd, Data.constData() + Written, size_t(Data.size() - Written));
    if (put > 0) {
      Written += put;
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    break;  // EPIPE: the reader has gone.
  }
  Finish();
}

void TPipeWriter::Finish() {
  if (Fd < 0) return;
  Notifier->setEnabled(false);
  Timer->stop();
  close(Fd);
  Fd = -1;
  // Deferred, because Finish runs inside a signal from the notifier or timer, both children of
  // this object.
  deleteLater();
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }
