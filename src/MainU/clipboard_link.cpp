// The clipboard link: the window is a viewer in the clipboard viewer chain for its whole life,
// searches clipboard text on every change while ClipConn1 is checked, and gives the grid its
// copy and paste keys. The program's own clipboard writes start no search, so a copied
// translation never loops; the notice is passed on all the same. Clipboard text loses the line
// ends at its end before it becomes the query (platform/clipboard_query.h).
#include <QCheckBox>
#include <QKeyEvent>

#include <optional>
#include <string>

#include "MainU/tmf.h"
#include "platform/app_services.h"
#include "platform/clipboard.h"
#include "platform_core/clipboard_query.h"

void TMF::WMCreate() { NextViewer = Services.ViewerChain().SetClipboardViewer(this); }

void TMF::WMDestroy() { Services.ViewerChain().ChangeClipboardChain(this, NextViewer); }

void TMF::WMDrawClipboard() {
  std::optional<QString> error;
  if (ClipConn1->isChecked() && !Services.ViewerChain().CurrentChangeIsOurs()) {
    try {
      PasteAndSearch();
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
  }
  // The chain relies on every viewer passing each notice on, also after an error.
  TClipboardViewerChain::SendDrawClipboard(NextViewer);
  if (error) Services.ShowError(*error);
}

void TMF::WMChangeCBChain(TClipboardViewer* leaving, TClipboardViewer* next) {
  if (leaving == NextViewer)
    NextViewer = next;
  else
    TClipboardViewerChain::SendChangeCBChain(NextViewer, leaving, next);
}

void TMF::PasteAndSearch() {
  std::optional<std::string> text = Services.Clipboard().ReadText();
  if (!text) return;
  DropTrailingLineEnds(*text);
  SetQueryText(*text);
  SearchClick();
}

bool TMF::TheListKeyDown(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool ctrl = mods & Qt::ControlModifier;
  const bool shift = mods & Qt::ShiftModifier;
  void (TMF::*action)() = nullptr;
  switch (event->key()) {
    case Qt::Key_C:
    case Qt::Key_X:
      if (ctrl) action = &TMF::CopyTranslation;
      break;
    case Qt::Key_Insert:
      if (ctrl)
        action = &TMF::CopyTranslation;
      else if (shift)
        action = &TMF::PasteAndSearch;
      break;
    case Qt::Key_Delete:
      if (shift) action = &TMF::CopyTranslation;
      break;
    case Qt::Key_V:
      if (ctrl) action = &TMF::PasteAndSearch;
      break;
    default:
      break;
  }
  if (!action) return false;
  RunAsHandler(action);
  return true;
}
