#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end for the handler; -1 while no object exists.
volatile sig_atomic_t WriteFd = -1;

void OnSignal(int signal) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a request: the byte may be lost.
  [[maybe_unused]] const ssize_t written = ::write(WriteFd, &byte, 1);
  errno = savedErrno;
}

// The exit status for a signal that comes once the object is gone.
volatile sig_atomic_t EndStatus = 0;

void OnLateSignal(int) { ::_exit(EndStatus); }

}  // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {
  if (::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    qWarning("trelvana: no pipe for the termination signals");
    return;
  }
  WriteFd = Pipe[1];
  Notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, &TTerminationSignals::Drain);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Restarted calls: a signal in the middle of the save lets the save finish.
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals) sigaction(s, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals() {
  // The close has begun: a late signal must not end the process with a signal's status (a
  // session manager that repeats SIGTERM would take it for a crash), nor be lost on a teardown
  // that hangs. It ends the process at once with the status the close decided.
  struct sigaction action = {};
  action.sa_handler = OnLateSignal;
  sigemptyset(&action.sa_mask);
  for (const int s : kSignals) sigaction(s, &action, nullptr);
  WriteFd = -1;
  if (Pipe[0] >= 0) ::close(Pipe[0]);
  if (Pipe[1] >= 0) ::close(Pipe[1]);
}

void TTerminationSignals::SetEndStatus(int status) { EndStatus = status; }

void TTerminationSignals::Drain() {
  unsigned char bytes[256];
  int first = 0;
  ssize_t n;
  while ((n = ::read(Pipe[0], bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0 && first == 0) first = bytes[0];
  if (first != 0) emit Requested(first);
}
