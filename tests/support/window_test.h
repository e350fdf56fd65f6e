// The base of the window tests that each run on a fresh window over the two-section glossary:
// a program folder with WriteGlossary's files, scripted services, and the window started over
// them and enabled. The derived test's init() and cleanup() call StartGlossaryWindow() (or
// MakeFolderAndServices(), for tests that build their windows themselves) and EndWindow().
#pragma once

#include <QObject>

#include <memory>

#include "platform_core/atomic_file.h"
#include "support/window_fixture.h"

class TWindowTest : public QObject {
 protected:
  // A fresh folder with the glossary, and fresh services; no window yet.
  void MakeFolderAndServices() {
    Folder = std::make_unique<TProgramFolder>();
    Folder->WriteGlossary();
    Services = std::make_unique<TScriptedServices>();
  }

  // A fresh folder, services and window; fails the test unless the window ends up enabled.
  // `beforeStart` runs once the services exist, before the window is built.
  void StartGlossaryWindow(const std::function<void()>& beforeStart = {}) {
    MakeFolderAndServices();
    if (beforeStart) beforeStart();
    Window = StartWindow(*Folder, *Services);
    QVERIFY(Window->isEnabled());
  }

  // Drops the window, then the services (which fail the test when a Yes/No box came without
  // a scripted answer), then the folder; no atomic-file fault stays planted.
  void EndWindow() {
    SetAtomicFileFaultHook(nullptr);
    Window.reset();
    Services.reset();
    Folder.reset();
  }

  // Searches for `utf8` as the search button does.
  void Query(const char* utf8) {
    Window->SetQueryText(Cp1250Of(utf8));
    Window->Search->click();
  }

  std::unique_ptr<TProgramFolder> Folder;
  std::unique_ptr<TScriptedServices> Services;
  std::unique_ptr<TMF> Window;
};
