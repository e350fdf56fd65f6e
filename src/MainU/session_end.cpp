#include "MainU/session_end.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <utility>

#include "MainU/tmf.h"
#include "platform_core/error_text.h"

TSessionEnd::TSessionEnd(TMF& window, std::function<void(int)> endNow,
                         std::function<void(int)> exit, QObject* parent)
    : QObject(parent), Window(window), EndNow(std::move(endNow)), Exit(std::move(exit)) {}

void TSessionEnd::TerminationRequested() {
  if (Closing) {
    EndNow(1);
    return;
  }
  // Still loading (its boxes and the substitute-list question included): nothing to save.
  if (!Window.isEnabled()) {
    EndNow(0);
    return;
  }
  Closing = true;
  // Each box or menu gets one close, as its Cancel or close button would give it; its own event
  // loop ends once this handler has returned.
  QList<QPointer<QWidget>> open;
  if (QWidget* popup = QApplication::activePopupWidget()) open.append(popup);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &Window && w->isVisible() && w->isModal()) open.append(w);
  for (const QPointer<QWidget>& w : open)
    if (w) w->close();
  Exit(Window.CloseUnattended() ? 0 : 1);
}

void TSessionEnd::CommitDataRequested() {
  if (!Window.isEnabled() || Closing) return;
  try {
    Window.CommitData();
  } catch (const std::exception& e) {
    // A box would hold up the end of the session.
    std::fprintf(stderr, "trelvana: %s\n", ErrorBoxText(e.what()).c_str());
  }
}
