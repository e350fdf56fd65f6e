// Our own clipboard viewer chain: windows that want to hear of every clipboard change join
// it; the first one is told of each change and passes the notice on to the next itself, as
// Windows' clipboard viewers do. Fed by the clipboard's change signal.
#pragma once

#include <QObject>

class TClipboardText;

// A window in the chain.
class TClipboardViewer {
 public:
  virtual ~TClipboardViewer() = default;
  // The clipboard's contents changed (or the viewer just joined).
  virtual void WMDrawClipboard() = 0;
  // `leaving` leaves the chain; `next` is the viewer that followed it.
  virtual void WMChangeCBChain(TClipboardViewer* leaving, TClipboardViewer* next) = 0;
};

class TClipboardViewerChain : public QObject {
  Q_OBJECT

 public:
  explicit TClipboardViewerChain(TClipboardText& clipboard, QObject* parent = nullptr);

  // Makes `viewer` the first viewer and returns the one that was first until then (or null).
  // Delivers one WMDrawClipboard to `viewer` right away.
  TClipboardViewer* SetClipboardViewer(TClipboardViewer* viewer);

  // Takes `viewer` out of the chain; `next` is the viewer that followed it. The first viewer
  // is sent WMChangeCBChain(viewer, next), which the viewers pass along.
  void ChangeClipboardChain(TClipboardViewer* viewer, TClipboardViewer* next);

  // Synchronous sends to a viewer (null is ignored).
  static void SendDrawClipboard(TClipboardViewer* to);
  static void SendChangeCBChain(TClipboardViewer* to, TClipboardViewer* leaving,
                                TClipboardViewer* next);

  // While a notice is being delivered: whether the change was our own clipboard write.
  bool CurrentChangeIsOurs() const { return CurrentOurs; }

 private:
  void OnChanged(bool ours);

  TClipboardViewer* First = nullptr;
  bool CurrentOurs = false;
};
