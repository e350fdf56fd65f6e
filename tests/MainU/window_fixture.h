// Scripted services and fixture folders for the main window's widget tests: message boxes are
// answered from a script and recorded, errors and progress texts are recorded, ending the
// program is only noted, and the clipboard is an in-process one that can be told to fail. No
// test ever waits on a real modal box.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainU/found_model.h"
#include "MainU/tmf.h"
#include "platform/app_services.h"
#include "platform/clipboard.h"
#include "platform/clipboard_viewer_chain.h"
#include "platform/cp1250.h"
#include "platform/error_text.h"

// UTF-8 source text to Windows-1250 bytes, and back to a QString.
inline std::string Cp(const char* utf8) { return cp1250::FromUtf8(utf8); }
inline QString Qs(const std::string& cp1250Text) {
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
  int Reads = 0;

  std::optional<std::string> ReadText() override {
    ++Reads;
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

  TMsgResult MessageBox(const QString& text, const QString& caption, TMsgButtons buttons,
                        TMsgIcon icon) override {
    Boxes.push_back({text, caption, buttons, icon});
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

  void Terminate() override { Terminated = true; }
  TClipboardText& Clipboard() override { return Board; }
  TClipboardViewerChain& ViewerChain() override { return Chain; }

  std::vector<TMsgResult> Answers;  // for Yes/No boxes, in order
  std::vector<TBoxCall> Boxes;
  std::vector<QString> Errors;  // as the error box shows them
  std::function<void()> OnError;
  std::function<void()> OnProcess;
  int ProcessCalls = 0;
  bool Terminated = false;
  bool UnansweredBox = false;  // a Yes/No box came without a scripted answer
  TScriptedClipboard Board;
  TClipboardViewerChain Chain;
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

// A program folder in a temporary directory; files are given as UTF-8 and written as
// Windows-1250 bytes.
class TProgramFolder {
 public:
  TProgramFolder() { QVERIFY2(Dir.isValid(), "no temporary folder"); }

  std::string Path() const { return Dir.path().toStdString() + "/"; }
  std::string IniPath() const { return Path() + "trelvana.ini"; }

  void WriteBytes(const std::string& relative, const std::string& bytes) const {
    const std::string full = Path() + relative;
    const auto slash = full.rfind('/');
    QDir().mkpath(QString::fromStdString(full.substr(0, slash)));
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Write(const std::string& relative, const char* utf8) const {
    WriteBytes(relative, Cp(utf8));
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path() + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& relative) const {
    return QFile::exists(QString::fromStdString(Path() + relative));
  }

  // Two sections: "Předměty" (4 entries) and "Kouzla" (3); 7 master entries, three of them
  // exact matches of "sword".
  void WriteGlossary() const {
    Write("Texts/Files.list",
          "/ comment line\r\n"
          "Předměty a výbava\tPředměty\titems.txt\r\n"
          "Kouzla\tKouzla\tspells.txt\r\n");
    Write("Texts/items.txt",
          "Sword\tMeč\r\nShield\tŠtít\r\nsword\tmeč malý\r\nFire sword\tOhnivý meč\r\n");
    Write("Texts/spells.txt", "Fireball\tOhnivá koule\r\nSword\tKouzelný meč\r\nHeal\tLéčení\r\n");
  }

 private:
  QTemporaryDir Dir;
};

// The found list's entries as shown: (Orig, Tran, Sect) per row.
inline std::vector<std::vector<std::string>> GridRows(const TMF& window) {
  std::vector<std::vector<std::string>> rows;
  for (const uint32_t pos : window.Found()) {
    const TTLitem& item = window.Master[pos];
    rows.push_back({item.Orig, item.Tran, item.Sect});
  }
  return rows;
}

// Builds the window, shows it and runs the start-up sequence to its end (enabled, or the
// program told to end). The timer is made short so tests don't wait its 100 ms.
inline std::unique_ptr<TMF> StartWindow(const TProgramFolder& folder, TScriptedServices& services,
                                        bool show = true) {
  auto window = std::make_unique<TMF>(folder.Path(), services);
  window->StartTimer->setInterval(1);
  if (show) window->show();
  TMF* w = window.get();
  const bool ended = QTest::qWaitFor([&] { return w->isEnabled() || services.Terminated; }, 5000);
  if (!ended) qWarning("the start-up sequence did not end");
  return window;
}
