// SIGTERM, SIGHUP and SIGINT as requests on the GUI thread. The signal handler only writes the
// signal's number into a pipe; a socket notifier reads it on the thread that made the object
// and emits Requested. Signals that arrive together (a storm) make one request.
#pragma once

#include <QObject>

class QSocketNotifier;

class TTerminationSignals final : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; only one object may exist at a time.
  explicit TTerminationSignals(QObject* parent = nullptr);
  // From here on the three signals end the process at once with the status given to
  // SetEndStatus (0 unless told): once this object is gone the program is ending.
  ~TTerminationSignals() override;

  // The status a signal after the destructor ends the process with.
  static void SetEndStatus(int status);

 signals:
  // One or more of the signals arrived since the last request; `signal` is the first of them.
  void Requested(int signal);

 private:
  void Drain();

  int Pipe[2] = {-1, -1};
  QSocketNotifier* Notifier = nullptr;
};
