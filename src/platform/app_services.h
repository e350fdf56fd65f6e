// What the main window needs of the application: modal message boxes, the error box,
// handling of waiting messages, ending the program, and the clipboard. The window receives
// one of these when it is built, so tests can hand in a scripted one.
#pragma once

#include <QString>

#include <exception>
#include <utility>
#include <vector>

class TClipboardText;
class TClipboardViewerChain;

// The application's title: the main window's caption and the error box's caption.
inline constexpr char kAppTitle[] = "Trelvana";

enum class TMsgButtons { Ok, YesNo };
enum class TMsgIcon { Error, Information };
enum class TMsgResult { Ok, Yes, No };

class TAppServices {
 public:
  virtual ~TAppServices() = default;

  // A modal message box owned by the application; blocks until it is answered.
  virtual TMsgResult MessageBox(const QString& text, const QString& caption, TMsgButtons buttons,
                                TMsgIcon icon) = 0;

  // The application's error box: `errorText` with the full-stop rule, caption "Trelvana", an
  // OK button and an error icon.
  virtual void ShowError(const QString& errorText) = 0;

  // Lets the message loop handle every message that is waiting (repaints included).
  virtual void ProcessMessages() = 0;

  // Ends the message loop without closing the windows first, so no close handler runs.
  virtual void Terminate() = 0;

  virtual TClipboardText& Clipboard() = 0;

  // The clipboard viewer chain that the main window joins.
  virtual TClipboardViewerChain& ViewerChain() = 0;

  // A file chooser for opening, and one for saving (UTF-8 paths; empty when cancelled).
  // `filter` is Qt's form, "Překlady (*.po *.csv)", several joined by ";;".
  virtual QString ChooseOpenFile(const QString& caption, const QString& filter) = 0;
  virtual QString ChooseSaveFile(const QString& caption, const QString& filter) = 0;

  // Whether the platform lets a program place its windows and read where they are (Wayland
  // does not).
  virtual bool CanPlaceWindows() const { return true; }

  // Where the guide's HTML may be, best first (the program entry names them).
  virtual std::vector<QString> GuideFiles() const { return {}; }
  // Opens the local file `path` with the desktop's program for it (for the guide, the user's
  // browser); false when no program took it.
  virtual bool OpenFile(const QString& path) {
    static_cast<void>(path);
    return false;
  }
};

// Runs one event handler: an error it raises ends it and is shown in the error box, and the
// program goes on. Returns false when the handler ended with an error.
template <typename Handler>
bool RunHandler(TAppServices& services, Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (const std::exception& e) {
    services.ShowError(QString::fromUtf8(e.what()));
    return false;
  }
}
