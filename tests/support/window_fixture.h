// Fixture folders and helpers for the main window's widget tests, over the scripted services.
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
#include "platform_core/ini_file.h"
#include "support/scripted_services.h"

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
    WriteBytes(relative, Cp1250Of(utf8));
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

// Outer bounds from a position and a size.
inline TRect Bounds(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

// The normal bounds that the settings file at `iniPath` holds (-1 for a missing key).
inline TRect StoredBounds(const std::string& iniPath) {
  const TIniFile ini(iniPath);
  const int left = ini.ReadInteger("Restore", "Left", -1);
  const int top = ini.ReadInteger("Restore", "Top", -1);
  return Bounds(left, top, ini.ReadInteger("Restore", "Width", -1),
                ini.ReadInteger("Restore", "Height", -1));
}

// The found list's entries as shown: (Orig, Tran, Sect) per row.
inline std::vector<std::vector<std::string>> GridRows(const TMF& window) {
  std::vector<std::vector<std::string>> rows;
  for (const uint32_t pos : window.Found()) {
    const TTLitem& item = window.Master[pos];
    rows.push_back({item.Orig, item.Tran, item.Sect});
  }
  return rows;
}

// Shows a window just built and runs its start-up sequence to its end: true when it ended
// within 5 s (enabled, or the program told to end). The timer is made short so tests don't
// wait its 100 ms.
inline bool RunStartUp(TMF& window, const TScriptedServices& services) {
  window.StartTimer->setInterval(1);
  window.show();
  return QTest::qWaitFor([&] { return window.isEnabled() || services.Terminated; }, 5000);
}

// Builds the window over `folder` and runs its start-up sequence to its end.
inline std::unique_ptr<TMF> StartWindow(const TProgramFolder& folder, TScriptedServices& services) {
  auto window = std::make_unique<TMF>(folder.Path(), services);
  if (!RunStartUp(*window, services)) qWarning("the start-up sequence did not end");
  return window;
}
