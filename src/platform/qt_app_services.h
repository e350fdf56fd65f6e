// The application services of the real program: modal Qt message boxes with Czech buttons,
// the application's error box, Qt's event processing, and the clipboard and viewer chain that
// the program entry builds.
#pragma once

#include "platform/app_services.h"

class TQtAppServices final : public TAppServices {
 public:
  // The services keep references; `clipboard` and `chain` must outlive them.
  TQtAppServices(TClipboardText& clipboard, TClipboardViewerChain& chain)
      : ClipboardText(clipboard), Chain(chain) {}

  TMsgResult MessageBox(const QString& text, const QString& caption, TMsgButtons buttons,
                        TMsgIcon icon) override;
  void ShowError(const QString& errorText) override;
  // QCoreApplication::processEvents.
  void ProcessMessages() override;
  // QCoreApplication::exit(0): unlike quit(), it sends no close events to the windows.
  void Terminate() override;
  // QFileDialog's own choosers, application-modal.
  QString ChooseOpenFile(const QString& caption, const QString& filter) override;
  QString ChooseSaveFile(const QString& caption, const QString& filter) override;
  TClipboardText& Clipboard() override { return ClipboardText; }
  TClipboardViewerChain& ViewerChain() override { return Chain; }
  // False on Qt's Wayland platform.
  bool CanPlaceWindows() const override;
  std::vector<QString> GuideFiles() const override { return Guide; }
  void SetGuideFiles(std::vector<QString> files) { Guide = std::move(files); }
  // QDesktopServices::openUrl (xdg-open, or the desktop's own opener).
  bool OpenFile(const QString& path) override;

 private:
  std::vector<QString> Guide;
  TClipboardText& ClipboardText;
  TClipboardViewerChain& Chain;
};
