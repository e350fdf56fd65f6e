// The window's life on the desktop: a later start over the same program folder brings it
// forward, termination signals close it as its close button would, and the session manager's
// save request writes the settings.
#pragma once

#include "MainU/session_end.h"
#include "platform/termination_signals.h"

class TMF;
class TSingleInstance;

// A later start whose running one does not answer: one line on standard error and a box, both
// naming the running one's process id. Returns the exit code, 1.
int ReportNotAnswering(long pid);

class TDesktopLife {
 public:
  // `window` and `instance` must outlive this object.
  TDesktopLife(TMF& window, TSingleInstance& instance);

 private:
  TTerminationSignals Signals;
  TSessionEnd SessionEnd;
};
