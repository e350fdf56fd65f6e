// The end of a session for the main window. A termination signal after the start-up closes any
// box or menu that is open, as its Cancel would, then closes the window as its close button
// would (the settings are saved, errors go to standard error) and ends the program: 0, or 1 when
// the save failed. During the start-up, which saves nothing, and for a second signal while
// closing, the program ends at once. The session manager's save request writes the settings
// without closing anything.
#pragma once

#include <QObject>

#include <functional>

class TMF;

class TSessionEnd final : public QObject {
  Q_OBJECT

 public:
  // `endNow(code)` ends the process at once, writing nothing; `exit(code)` ends the message
  // loop once the current handler has returned.
  TSessionEnd(TMF& window, std::function<void(int)> endNow, std::function<void(int)> exit,
              QObject* parent = nullptr);

  // A termination signal arrived (SIGTERM, SIGHUP, SIGINT).
  void TerminationRequested();
  // The session manager asks for the settings to be saved (commitDataRequest).
  void CommitDataRequested();

 private:
  TMF& Window;
  std::function<void(int)> EndNow;
  std::function<void(int)> Exit;
  bool Closing = false;
};
