#include "platform/clipboard_viewer_chain.h"

#include "platform/clipboard.h"
#include "platform/scoped_value.h"

TClipboardViewerChain::TClipboardViewerChain(TClipboardText& clipboard, QObject* parent)
    : QObject(parent) {
  connect(&clipboard, &TClipboardText::Changed, this, &TClipboardViewerChain::OnChanged);
}

TClipboardViewer* TClipboardViewerChain::SetClipboardViewer(TClipboardViewer* viewer) {
  TClipboardViewer* previous = First;
  First = viewer;
  // The joining notice tells of the contents as they are, not of a write of ours.
  const TScopedValue ours(CurrentOurs, false);
  SendDrawClipboard(viewer);
  return previous;
}

void TClipboardViewerChain::ChangeClipboardChain(TClipboardViewer* viewer, TClipboardViewer* next) {
  if (!viewer) return;
  // Nobody stands before the first viewer, so nobody needs to be told.
  if (viewer == First) {
    First = next;
    return;
  }
  SendChangeCBChain(First, viewer, next);
}

void TClipboardViewerChain::SendDrawClipboard(TClipboardViewer* to) {
  if (to) to->WMDrawClipboard();
}

void TClipboardViewerChain::SendChangeCBChain(TClipboardViewer* to, TClipboardViewer* leaving,
                                              TClipboardViewer* next) {
  if (to) to->WMChangeCBChain(leaving, next);
}

void TClipboardViewerChain::OnChanged(bool ours) {
  // Notices nest when a viewer writes the clipboard while it handles one.
  const TScopedValue current(CurrentOurs, ours);
  SendDrawClipboard(First);
}
