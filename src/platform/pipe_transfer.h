// Reading and writing the pipes of a clipboard transfer from Qt's event loop, without ever
// blocking on the other program: a reader gives up after a time limit or past a size cap, a
// writer after a time limit. Each owns its file descriptor and closes it when it is done.
#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>

class QSocketNotifier;
class QTimer;

// What one clipboard transfer may take.
inline constexpr int kTransferTimeoutMs = 5000;
inline constexpr qsizetype kTransferCap = 64 * 1024 * 1024;

class TPipeReader final : public QObject {
  Q_OBJECT

 public:
  // The bytes up to end of file, or nothing after the time limit, past `cap` bytes or on a
  // read error.
  using TDone = std::function<void(std::optional<QByteArray>)>;

  // Starts reading `fd` (made non-blocking here); `done` runs once, from the event loop or
  // from Wait. Destroying the reader first closes the fd and drops `done`.
  TPipeReader(int fd, TDone done, int timeoutMs = kTransferTimeoutMs, qsizetype cap = kTransferCap,
              QObject* parent = nullptr);
  ~TPipeReader() override;

  // Blocks until the transfer has ended (at most until its time limit) and runs `done`.
  void Wait();
  // Ends the transfer without running `done`.
  void Cancel();
  bool Finished() const { return Fd < 0; }

 private:
  // Reads what is there; true when the transfer has ended.
  bool ReadAvailable();
  void Finish(std::optional<QByteArray> result);

  int Fd;
  TDone Done;
  qsizetype Cap;
  qint64 Deadline;
  QByteArray Data;
  QSocketNotifier* Notifier;
  QTimer* Timer;
};

class TPipeWriter final : public QObject {
  Q_OBJECT

 public:
  // Writes `data` into `fd` (made non-blocking here) and closes it; gives up after the time
  // limit or when the reader has gone. Deletes itself when done.
  TPipeWriter(int fd, QByteArray data, int timeoutMs = kTransferTimeoutMs,
              QObject* parent = nullptr);
  ~TPipeWriter() override;

 private:
  void WriteAvailable();
  void Finish();

  int Fd;
  QByteArray Data;
  qsizetype Written = 0;
  QSocketNotifier* Notifier;
  QTimer* Timer;
};

// Writing into a pipe whose reader has gone must fail with EPIPE, not end the program.
void IgnoreBrokenPipes();
