// The window's controls as the settings file sees them (TSettingsControls over TMF), for the
// stored settings and the settings panel's rules.
#pragma once

#include <QCheckBox>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>

#include "MainU/tmf.h"
#include "settings_file/settings_file.h"

// Stored widths beyond these would make the grid unusable or overflow its sums.
inline constexpr int kMaxColumnWidth = 100000;

// The window's controls as the settings file's reads set them.
class TMF::TWindowSettings final : public TSettingsControls {
 public:
  explicit TWindowSettings(TMF& window) : Window(window) {}

  bool SearchWhat1() const override { return Window.SearchWhat1->isChecked(); }
  void SetSearchWhat1(bool checked) override { Window.SearchWhat1->setChecked(checked); }
  bool SearchWhat2() const override { return Window.SearchWhat2->isChecked(); }
  void SetSearchWhat2(bool checked) override { Window.SearchWhat2->setChecked(checked); }
  bool SearchHow2() const override { return Window.SearchHow2->isChecked(); }
  void SetSearchHow1(bool checked) override { Window.SearchHow1->setChecked(checked); }
  void SetSearchHow2(bool checked) override { Window.SearchHow2->setChecked(checked); }
  bool ClipConn1() const override { return Window.ClipConn1->isChecked(); }
  void SetClipConn1(bool checked) override { Window.ClipConn1->setChecked(checked); }
  bool ClipConn2() const override { return Window.ClipConn2->isChecked(); }
  void SetClipConn2(bool checked) override { Window.ClipConn2->setChecked(checked); }
  TRect WindowBounds() const override { return Window.FrameBounds(); }
  void SetRestoreBounds(const TRect& bounds) override { Window.RestoreBounds = bounds; }
  void MaximizeWindow() override {
    Window.setWindowState(Window.windowState() | Qt::WindowMaximized);
  }
  int ColumnWidth(int column) const override { return Window.TheList->columnWidth(column); }
  void SetColumnWidth(int column, int width) override {
    Window.TheList->setColumnWidth(column, std::clamp(width, 0, kMaxColumnWidth));
  }

 private:
  TMF& Window;
};
