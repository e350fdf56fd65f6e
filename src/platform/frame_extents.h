// The window manager's frame around a top-level window as the window manager states it now
// (_NET_FRAME_EXTENTS on X11). Qt's own copy of the frame margins is read once and not kept
// current when a maximised window is restored, where the frame changes.
#pragma once

#include <QMargins>

#include <optional>

class QWindow;

// The frame's margins around `window`'s client area, or nothing when the platform is not X11
// or the window manager states none.
std::optional<QMargins> WindowFrameExtents(const QWindow* window);
