/*
 * Asks the X server for the window's frame property in two blocking round trips, one for the atom
 * and one for the value, and returns nothing as soon as a step fails.
 */
#include "platform/frame_extents.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWindow>

#include <cstdint>
#include <cstring>
#include <memory>

std::optional<QMargins> WindowFrameExtents(const QWindow* window) {
  // The offscreen platform offers the X11 interface too, without a connection.
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !window || !window->handle()) return std::nullopt;
  xcb_connection_t* c = x11->connection();
  if (!c) return std::nullopt;
  static constexpr char kName[] = "_NET_FRAME_EXTENTS";
  // The 1 means only if it exists: a name nobody has interned gives XCB_ATOM_NONE instead of a new
  // atom.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                             nullptr),
      &std::free);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
    return std::nullopt;
  uint32_t e[4];  // left, right, top, bottom
  std::memcpy(e, xcb_get_property_value(reply.get()), sizeof e);
  // QMargins takes left, top, right, bottom, so the middle two swap: 1, 2, 30, 4 becomes left 1,
  // top 30, right 2, bottom 4.
  return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}
