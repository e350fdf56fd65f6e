// The window's life on the desktop: a later start over the same program folder brings it
// forward, termination signals close it as its close button would, and the session manager's
// save request writes the settings.
#pragma once

#include "MainU/session_end.h"
#include "platform/termination_signals.h"

class TMF;
class TSingleInstance;

class TDesktopLife {
 public:
  // `window` and `instance` must outlive this object.
  TDesktopLife(TMF& window, TSingleInstance& instance);

 private:
  TTerminationSignals Signals;
  TSessionEnd SessionEnd;
};
