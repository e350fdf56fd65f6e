// What the benchmarks of the real window share: the window over a generated glossary, loaded;
// waiting with the event loop running; the longest gap between the ticks of a 10 ms timer.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "MainU/tmf.h"
#include "bench/bench_support.h"
#include "platform/clipboard_viewer_chain.h"
#include "platform/qt_app_services.h"
#include "platform/qt_clipboard.h"

namespace bench {

inline double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Waits for `done` while the event loop runs; false after `ms`.
template <typename Done>
bool RunUntil(Done done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The longest gap between the ticks of a 10 ms timer on the GUI thread since Reset: the
// longest the window was frozen.
struct TTicker {
  Clock::time_point Last = Clock::now();
  double Longest = 0;
  QTimer Timer;
  TTicker() {
    Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Timer, &QTimer::timeout, [this] {
      const Clock::time_point now = Clock::now();
      Longest = std::max(Longest, Ms(Last, now));
      Last = now;
    });
    Timer.start(10);
  }
  void Reset() {
    Last = Clock::now();
    Longest = 0;
  }
};

// The main window over a generated glossary in a temporary folder, shown (offscreen unless
// another platform is set) and done with loading.
class TLoadedWindow {
 public:
  // Null, with the reason on standard error, when the glossary or the load failed.
  static std::unique_ptr<TLoadedWindow> Open(const char* name, bool isShort, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<TLoadedWindow> loaded(new TLoadedWindow);
    if (!loaded->Glossary.Generate(name, isShort)) return nullptr;
    loaded->App = std::make_unique<QApplication>(loaded->QtArgc, argv);
    loaded->Clipboard = std::make_unique<TQtClipboard>();
    loaded->Chain = std::make_unique<TClipboardViewerChain>(*loaded->Clipboard);
    loaded->Services = std::make_unique<TQtAppServices>(*loaded->Clipboard, *loaded->Chain);
    const std::string folder = loaded->Glossary.Folder();
    loaded->Main = std::make_unique<TMF>(folder, *loaded->Services, folder + "bench.ini");
    loaded->Main->show();
    if (RunUntil([&] { return loaded->Main->isEnabled(); }, 120000)) return loaded;
    std::fprintf(stderr, "%s: the window did not finish loading\n", name);
    return nullptr;
  }

  TGeneratedGlossary Glossary;
  TMF& Window() { return *Main; }

 private:
  TLoadedWindow() = default;

  int QtArgc = 1;
  // Made in this order, gone in the other: each needs the ones before it.
  std::unique_ptr<QApplication> App;
  std::unique_ptr<TQtClipboard> Clipboard;
  std::unique_ptr<TClipboardViewerChain> Chain;
  std::unique_ptr<TQtAppServices> Services;
  std::unique_ptr<TMF> Main;
};

}  // namespace bench
