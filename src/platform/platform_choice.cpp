/*
 * Turns the desktop's environment variables into a pair: a clipboard path and the Qt platform to
 * run on. The variables are first read into a plain struct, the decision is made from that struct
 * alone, and only then is it acted on through the process environment and standard error. The
 * compositor query is passed in as a function, so the decision itself opens no connection.
 */
#include "platform/platform_choice.h"

#include <wayland-client.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/data_control_binding.h"

namespace {

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// The first platform of a list such as "wayland;xcb", without its options ("xcb:opt=1").
std::string FirstPlatform(const std::string& value) {
  // Without a separator find_first_of gives npos and the whole value stays; "wayland-egl;xcb"
  // gives "wayland-egl".
  return value.substr(0, value.find_first_of(";:"));
}

}  // namespace

TDesktopEnv ReadDesktopEnv() {
  return {Variable("WAYLAND_DISPLAY"), Variable("DISPLAY"), Variable("QT_QPA_PLATFORM")};
}

TPlatformChoice ChoosePlatform(const TDesktopEnv& env,
                               const std::function<TCompositor()>& askCompositor) {
  if (env.QpaPlatform) {
    // The user's choice stands; the clipboard follows the platform Qt will run on.
    const std::string platform = FirstPlatform(*env.QpaPlatform);
    if (platform == "xcb") return {TClipboardPath::X11, {}};
    // A prefix test, so "wayland-egl" counts too. An unreachable compositor ends as WaylandWithout
    // here, not as NoDisplay, because the user's platform is kept.
    if (platform.rfind("wayland", 0) == 0)
      return {askCompositor() == TCompositor::OffersDataControl ? TClipboardPath::WaylandDataControl
                                                                : TClipboardPath::WaylandWithout,
              {}};
    return {TClipboardPath::QtDefault, {}};
  }
  // Without WAYLAND_DISPLAY nothing is asked: wl_display_connect(nullptr) would fall back to the
  // default socket name "wayland-0".
  const TCompositor compositor = env.WaylandDisplay ? askCompositor() : TCompositor::Unreachable;
  if (compositor == TCompositor::OffersDataControl)
    return {TClipboardPath::WaylandDataControl, "wayland"};
  // XWayland sees the clipboard as on X11: the compositor mirrors the Wayland selection.
  if (env.Display) return {TClipboardPath::X11, "xcb"};
  // Reached only without DISPLAY; with both variables set, a compositor lacking data-control has
  // already led to X11.
  if (compositor == TCompositor::WithoutDataControl)
    return {TClipboardPath::WaylandWithout, "wayland"};
  return {TClipboardPath::NoDisplay, {}};
}

std::string ClipboardPathLine(TClipboardPath path) {
  switch (path) {
    case TClipboardPath::WaylandDataControl:
      return "clipboard: Wayland data-control";
    case TClipboardPath::X11:
      return "clipboard: X11";
    case TClipboardPath::WaylandWithout:
      return "clipboard: none (Wayland without data-control or XWayland)";
    case TClipboardPath::QtDefault:
      return "clipboard: Qt";
    case TClipboardPath::NoDisplay:
      break;
  }
  return "clipboard: none (no display)";
}

std::string NoDisplayMessage() {
  return "Trelvana needs a graphical desktop: DISPLAY or WAYLAND_DISPLAY is not set (or names "
         "no running display server).\n"
         "Trelvana potřebuje grafické prostředí: proměnná DISPLAY ani WAYLAND_DISPLAY není "
         "nastavena (nebo neukazuje na běžící grafický server).\n";
}

TCompositor AskCompositor() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return TCompositor::Unreachable;
  struct TSeen {
    bool Ext = false;
    uint32_t WlrVersion = 0;
  } seen;
  // libwayland calls through both pointers, so the removal handler must be there even though it
  // does nothing.
  const wl_registry_listener listener = {
      [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t version) {
        auto* s = static_cast<TSeen*>(data);
        if (std::strcmp(interface, kExtDataControl) == 0) s->Ext = true;
        if (std::strcmp(interface, kWlrDataControl) == 0) s->WlrVersion = version;
      },
      [](void*, wl_registry*, uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &seen);
  // The registry's globals arrive during this round trip, so `seen` is empty before it, and both
  // `seen` and `listener` must live until it returns.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return TCompositor::Unreachable;
  // The ext manager counts at any version, the wlr one only from kWlrDataControlVersion up.
  return seen.Ext || seen.WlrVersion >= kWlrDataControlVersion ? TCompositor::OffersDataControl
                                                               : TCompositor::WithoutDataControl;
}

TPlatformChoice ChoosePlatformAtStart() {
  const TPlatformChoice choice = ChoosePlatform(ReadDesktopEnv(), AskCompositor);
  if (choice.Path == TClipboardPath::NoDisplay) {
    std::fputs(NoDisplayMessage().c_str(), stderr);
    return choice;
  }
  // The last argument overwrites: a QT_QPA_PLATFORM that is set but empty was read as unset, and
  // would otherwise stay empty for Qt.
  if (!choice.QtPlatform.empty()) setenv("QT_QPA_PLATFORM", choice.QtPlatform.c_str(), 1);
  std::fprintf(stderr, "%s\n", ClipboardPathLine(choice.Path).c_str());
  return choice;
}
