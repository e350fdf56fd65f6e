/*
 * Picks the clipboard implementation for the chosen platform path and connects the messages the
 * user gets about it. MakeClipboardService may change `choice.Path`, and ConnectClipboardNotices
 * reads it, so they must run in that order on the same choice.
 */
#include "platform/clipboard_service.h"

#include <QTimer>

#include <cstdio>

#include "platform/app_services.h"
#include "platform/qt_clipboard.h"
#include "platform/wayland_clipboard.h"

QString NoClipboardLinkText() {
  return QStringLiteral(
      "Toto pracovní prostředí nedovoluje programům sledovat schránku, a proto Trelvana "
      "nevyhledává slova zkopírovaná v jiných programech. Slova můžete dál vyhledávat zapsáním "
      "do pole. Aby Trelvana schránku sledovala, zapněte v prostředí XWayland a spusťte program "
      "znovu: poběží pak přes XWayland.");
}

QString ClipboardLinkEndedText() {
  // Ends without a full stop because it goes to ShowError, which applies the full-stop rule.
  return QStringLiteral(
      "Propojení se schránkou skončilo, zkopírovaná slova se už nevyhledávají. Slova můžete dál "
      "vyhledávat zapsáním do pole");
}

std::unique_ptr<TClipboardText> MakeClipboardService(TPlatformChoice& choice) {
  if (choice.Path == TClipboardPath::WaylandDataControl) {
    if (auto wayland = TWaylandClipboard::Connect()) return wayland;
    std::fputs("clipboard: the compositor no longer offers data-control\n", stderr);
    // This makes ConnectClipboardNotices tell the user, just as if data-control had been absent
    // from the start.
    choice.Path = TClipboardPath::WaylandWithout;
  }
  return std::make_unique<TQtClipboard>();
}

void ConnectClipboardNotices(const TPlatformChoice& choice, TClipboardText& clipboard,
                             TAppServices& services) {
  if (choice.Path == TClipboardPath::WaylandWithout) {
    // The zero timer fires only once the event loop runs. With the clipboard as context, the call
    // is dropped if the clipboard goes first; `services` is held by reference and must outlive it.
    QTimer::singleShot(0, &clipboard, [&services] {
      services.MessageBox(NoClipboardLinkText(), QString::fromUtf8(kAppTitle), TMsgButtons::Ok,
                          TMsgIcon::Information);
    });
  }
  // Null for the Qt clipboard, which has no link that could end.
  if (auto* wayland = qobject_cast<TWaylandClipboard*>(&clipboard)) {
    QObject::connect(wayland, &TWaylandClipboard::LinkEnded, wayland,
                     [&services](const QString& reason) {
                       std::fprintf(stderr, "clipboard: link ended: %s\n", qPrintable(reason));
                       services.ShowError(ClipboardLinkEndedText());
                     });
  }
}
