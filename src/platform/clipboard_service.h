// The clipboard service that goes with the platform chosen at start: our Wayland data-control
// service, or the clipboard over Qt (X11, or any other platform). Also what the user must be
// told about it: once per start that this desktop lets no program follow the clipboard, and
// once that a Wayland clipboard link ended.
#pragma once

#include <QString>

#include <memory>

#include "platform/platform_choice.h"

class QObject;
class TAppServices;
class TClipboardText;

// The information box's text for a desktop that lets no program follow the clipboard.
QString NoClipboardLinkText();
// The error box's text when the Wayland clipboard link ends.
QString ClipboardLinkEndedText();

// Makes the service for `choice`; needs the QGuiApplication. Falls back to Qt's clipboard
// when the compositor no longer offers data-control, and then sets `choice.Path` to
// WaylandWithout.
std::unique_ptr<TClipboardText> MakeClipboardService(TPlatformChoice& choice);

// Shows the information box once the loop runs (WaylandWithout), and the error box when the
// Wayland link ends; the reason goes to standard error.
void ConnectClipboardNotices(const TPlatformChoice& choice, TClipboardText& clipboard,
                             TAppServices& services);
