// The platform and clipboard path chosen from WAYLAND_DISPLAY, DISPLAY and QT_QPA_PLATFORM.
#include <gtest/gtest.h>

#include "platform/platform_choice.h"

namespace {

using P = TClipboardPath;
using C = TCompositor;
// A variable absent from the environment, as opposed to one set to an empty string.
const std::optional<std::string> unset;

// One environment and the choice expected from it. Compositor is what the probe would answer;
// where AsksCompositor is false it must not matter, as in "user: xcb", which gets X11 although the
// compositor offers data-control. An empty QtPlatform is expected when the user has already set
// one or no display was found.
struct TCase {
  const char* Name;
  TDesktopEnv Env;
  C Compositor;
  P Path;
  const char* QtPlatform;
  bool AsksCompositor;
};

TEST(ChoosePlatform, Table) {
  const TCase cases[] = {
      {"sway",
       {"wayland-1", unset, unset},
       C::OffersDataControl,
       P::WaylandDataControl,
       "wayland",
       true},
      {"sway with XWayland",
       {"wayland-1", ":0", unset},
       C::OffersDataControl,
       P::WaylandDataControl,
       "wayland",
       true},
      {"GNOME: XWayland", {"wayland-0", ":0", unset}, C::WithoutDataControl, P::X11, "xcb", true},
      {"weston alone",
       {"wayland-0", unset, unset},
       C::WithoutDataControl,
       P::WaylandWithout,
       "wayland",
       true},
      {"compositor gone, X there", {"wayland-0", ":0", unset}, C::Unreachable, P::X11, "xcb", true},
      {"compositor gone, nothing else",
       {"wayland-0", unset, unset},
       C::Unreachable,
       P::NoDisplay,
       "",
       true},
      {"X11 session", {unset, ":0", unset}, C::Unreachable, P::X11, "xcb", false},
      {"no display", {unset, unset, unset}, C::Unreachable, P::NoDisplay, "", false},
      // The user's QT_QPA_PLATFORM stands; the clipboard follows it.
      {"user: xcb", {"wayland-1", ":0", "xcb"}, C::OffersDataControl, P::X11, "", false},
      {"user: wayland",
       {"wayland-1", unset, "wayland"},
       C::OffersDataControl,
       P::WaylandDataControl,
       "",
       true},
      {"user: wayland-egl, no data-control",
       {"wayland-0", unset, "wayland-egl"},
       C::WithoutDataControl,
       P::WaylandWithout,
       "",
       true},
      {"user: list", {"wayland-1", ":0", "xcb;wayland"}, C::OffersDataControl, P::X11, "", false},
      {"user: offscreen", {unset, unset, "offscreen"}, C::Unreachable, P::QtDefault, "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The probe is passed as a callback so that the test can tell whether it ran. It must run only
    // when Wayland is a candidate: the plain X11 session and the list "xcb;wayland" are both
    // decided without it.
    bool asked = false;
    const TPlatformChoice choice = ChoosePlatform(c.Env, [&] {
      asked = true;
      return c.Compositor;
    });
    EXPECT_EQ(choice.Path, c.Path);
    EXPECT_EQ(choice.QtPlatform, c.QtPlatform);
    EXPECT_EQ(asked, c.AsksCompositor);
  }
}

// The clipboard lines are compared whole, but of the message for a missing display only the part
// that names the two variables is fixed, so the rest can be reworded freely.
TEST(ChoosePlatform, LinesNameThePath) {
  EXPECT_EQ(ClipboardPathLine(P::WaylandDataControl), "clipboard: Wayland data-control");
  EXPECT_EQ(ClipboardPathLine(P::X11), "clipboard: X11");
  EXPECT_NE(NoDisplayMessage().find("DISPLAY or WAYLAND_DISPLAY is not set"), std::string::npos);
}

}  // namespace
