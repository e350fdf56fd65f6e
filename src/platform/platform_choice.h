// Which of Qt's platforms the program runs on and which clipboard service goes with it,
// chosen once at start, before the QApplication is made. The environment variables read are
// WAYLAND_DISPLAY, DISPLAY and QT_QPA_PLATFORM; nothing else.
#pragma once

#include <functional>
#include <optional>
#include <string>

enum class TClipboardPath {
  WaylandDataControl,  // Qt's wayland platform, our data-control clipboard
  X11,                 // Qt's xcb platform and its clipboard
  WaylandWithout,      // Qt's wayland platform, no way to follow the clipboard: tell the user
  QtDefault,           // another platform the user chose (offscreen): Qt's clipboard
  NoDisplay,           // nothing to show a window on: a message and exit code 1
};

// What the Wayland compositor answered.
enum class TCompositor { Unreachable, WithoutDataControl, OffersDataControl };

struct TDesktopEnv {
  std::optional<std::string> WaylandDisplay;
  std::optional<std::string> Display;
  std::optional<std::string> QpaPlatform;
};

struct TPlatformChoice {
  TClipboardPath Path = TClipboardPath::QtDefault;
  // The platform to hand Qt, or empty to leave Qt's own choice (the user's QT_QPA_PLATFORM).
  std::string QtPlatform;
};

// The desktop as the environment tells it; an empty variable counts as unset.
TDesktopEnv ReadDesktopEnv();

// The choice for `env`. `askCompositor` asks the Wayland compositor, and is called only when
// the answer matters. A compositor that cannot be reached counts as no Wayland session.
TPlatformChoice ChoosePlatform(const TDesktopEnv& env,
                               const std::function<TCompositor()>& askCompositor);

// The one line that says on standard error which clipboard path runs.
std::string ClipboardPathLine(TClipboardPath path);

// The message for NoDisplay, in English and Czech.
std::string NoDisplayMessage();

// Whether the compositor named by WAYLAND_DISPLAY offers a data-control manager we can use.
TCompositor AskCompositor();

// Chooses, sets QT_QPA_PLATFORM for Qt when the choice names one, and writes the line to
// standard error (the message instead, for NoDisplay).
TPlatformChoice ChoosePlatformAtStart();
