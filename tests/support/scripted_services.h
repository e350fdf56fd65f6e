// Scripted application services for widget tests: message boxes are answered from a script
// and recorded, errors and progress calls are recorded, ending the program is only noted, and
// the clipboard is an in-process one that can be told to fail. No test ever waits on a real
// modal box.
#pragma once

#include <QString>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app_services.h"
#include "platform/clipboard.h"
#include "platform/clipboard_viewer_chain.h"
#include "platform_core/cp1250.h"
#include "platform_core/error_text.h"

// UTF-8 source text to Windows-1250 bytes, and back to a QString.
inline std::string Cp1250Of(const char* utf8) { return cp1250::FromUtf8(utf8); }
inline QString QStringOf(const std::string& cp1250Text) {
  return QString::fromStdString(cp1250::ToUtf8(cp1250Text));
}

// The clipboard as another program and the window see it, without a display.
class TScriptedClipboard final : public TClipboardText {
 public:
  std::optional<std::string> Contents;  // the text held; none for a picture or a file list
  bool Secret = false;                  // marked secret by a password manager
  bool FailRead = false;                // reading raises "Cannot open clipboard"
  bool FailWrite = false;               // writing raises it and keeps the contents
  std::vector<std::string> Puts;        // every successful write, in order

  std::optional<std::string> ReadText() override {
    if (FailRead) throw EClipboardError();
    if (Secret) return std::nullopt;
    return Contents;
  }

  void PutText(const std::string& text) override {
    if (FailWrite) throw EClipboardError();
    Contents = text;
    Secret = false;
    Puts.push_back(text);
    emit Changed(true);  // reported inside the call, as on X11
  }

  // Another program puts `text` (none: contents without text) on the clipboard.
  void OtherProgramCopies(std::optional<std::string> text, bool secret = false) {
    Contents = std::move(text);
    Secret = secret;
    emit Changed(false);
  }
};

struct TBoxCall {
  QString Text;
  QString Caption;
  TMsgButtons Buttons;
  TMsgIcon Icon;
};

class TScriptedServices final : public TAppServices {
 public:
  TScriptedServices() : Chain(Board) {}
  TScriptedServices(const TScriptedServices&) = delete;
  TScriptedServices& operator=(const TScriptedServices&) = delete;
  // A Yes/No box that no answer was scripted for fails the running test.
  ~TScriptedServices() override {
    if (UnansweredBox)
      QTest::qFail("a Yes/No box came without a scripted answer", __FILE__, __LINE__);
  }

  TMsgResult MessageBox(const QString& text, const QString& caption, TMsgButtons buttons,
                        TMsgIcon icon) override {
    Boxes.push_back({text, caption, buttons, icon});
    if (OnBox) OnBox();
    if (buttons == TMsgButtons::Ok) return TMsgResult::Ok;
    if (Answers.empty()) {
      UnansweredBox = true;
      return TMsgResult::No;
    }
    const TMsgResult answer = Answers.front();
    Answers.erase(Answers.begin());
    return answer;
  }

  void ShowError(const QString& errorText) override {
    Errors.push_back(QString::fromStdString(ErrorBoxText(errorText.toStdString())));
    if (OnError) OnError();
  }

  void ProcessMessages() override {
    ++ProcessCalls;
    if (OnProcess) OnProcess();
  }

  // The choosers answer from ChosenFiles, in order (empty: cancelled), and record the calls.
  QString ChooseOpenFile(const QString& caption, const QString& filter) override {
    return Choose(caption, filter);
  }
  QString ChooseSaveFile(const QString& caption, const QString& filter) override {
    return Choose(caption, filter);
  }

  void Terminate() override { Terminated = true; }
  TClipboardText& Clipboard() override { return Board; }
  TClipboardViewerChain& ViewerChain() override { return Chain; }
  bool CanPlaceWindows() const override { return PlacesWindows; }
  std::vector<QString> GuideFiles() const override { return Guide; }
  bool OpenFile(const QString& path) override {
    Opened.push_back(path);
    return OpenWorks;
  }

  bool PlacesWindows = true;            // false: windows are placed as on Wayland
  std::vector<QString> Guide;           // the guide's places, best first
  std::vector<QString> Opened;          // every file that OpenFile was asked to open
  bool OpenWorks = true;                // false: no program takes the file
  std::vector<TMsgResult> Answers;      // for Yes/No boxes, in order
  std::vector<QString> ChosenFiles;     // answers of the file choosers, in order
  std::vector<QString> ChooserFilters;  // the filter of each chooser shown
  std::vector<TBoxCall> Boxes;
  std::vector<QString> Errors;  // as the error box shows them
  std::function<void()> OnError;
  std::function<void()> OnBox;
  std::function<void()> OnProcess;
  int ProcessCalls = 0;
  bool Terminated = false;
  bool UnansweredBox = false;  // a Yes/No box came without a scripted answer
  TScriptedClipboard Board;
  TClipboardViewerChain Chain;

 private:
  QString Choose(const QString&, const QString& filter) {
    ChooserFilters.push_back(filter);
    if (ChosenFiles.empty()) return {};
    const QString chosen = ChosenFiles.front();
    ChosenFiles.erase(ChosenFiles.begin());
    return chosen;
  }
};

// A viewer of the chain that records what reaches it and passes it on as a viewer must.
class TRecordingViewer final : public TClipboardViewer {
 public:
  void WMDrawClipboard() override {
    ++Draws;
    TClipboardViewerChain::SendDrawClipboard(Next);
  }
  void WMChangeCBChain(TClipboardViewer* leaving, TClipboardViewer* next) override {
    Changes.emplace_back(leaving, next);
    if (leaving == Next)
      Next = next;
    else
      TClipboardViewerChain::SendChangeCBChain(Next, leaving, next);
  }

  int Draws = 0;
  std::vector<std::pair<TClipboardViewer*, TClipboardViewer*>> Changes;
  TClipboardViewer* Next = nullptr;
};
