#include "platform/clipboard_viewer_chain.h"

#include "platform/clipboard.h"

namespace {

// Gives a flag a value for the life of a scope and then its old one back, also when a
// viewer throws; notices nest when a viewer writes the clipboard while it handles one.
class TScopedValue {
 public:
  TScopedValue(bool& flag, bool value) : Flag(flag), Outer(flag) { Flag = value; }
  ~TScopedValue() { Flag = Outer; }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  bool& Flag;
  bool Outer;
};

}  // namespace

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
  const TScopedValue current(CurrentOurs, ours);
  SendDrawClipboard(First);
}
