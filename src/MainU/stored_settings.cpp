// The stored settings: read into the controls when the window is created, written back from
// them when it is closed. The settings_file unit holds the keys and their order; this file
// only moves values between it and the window.
#include <QCheckBox>
#include <QFrame>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>

#include "MainU/tmf.h"
#include "MainU/window_settings.h"
#include "platform/app_services.h"

void TMF::ApplySettings() {
  TWindowSettings controls(*this);
  ApplyStoredSettings(IniPath, controls);
}

void TMF::FormClose() {
  if (!SetP->isHidden()) RunAsHandler(&TMF::SetOKClick);
  // A failed save is shown and the window still closes; the old file stays as it was.
  SaveFailed = !RunGuarded([this] { SaveSettings(IniPath, SettingsToSave()); });
}

bool TMF::CloseUnattended() {
  Unattended = true;
  close();
  Unattended = false;
  return !SaveFailed;
}

void TMF::CommitData() {
  TStoredSettings settings = SettingsToSave(false);
  // A close would apply the panel first, which returns the window to these bounds.
  if (!SetP->isHidden() && !settings.Maximized) settings.RestoreBounds = RestoreBounds;
  SaveSettings(IniPath, settings);
}

TStoredSettings TMF::SettingsToSave(bool restoreMaximized) {
  TStoredSettings settings;
  settings.SearchWhat1 = SearchWhat1->isChecked();
  settings.SearchWhat2 = SearchWhat2->isChecked();
  settings.SearchHow1 = SearchHow1->isChecked();
  settings.SearchHow2 = SearchHow2->isChecked();
  settings.ClipConn1 = ClipConn1->isChecked();
  settings.ClipConn2 = ClipConn2->isChecked();
  const size_t items = std::min(Lists.size(), static_cast<size_t>(SearchWhere1->count()));
  for (size_t i = 0; i < items; ++i)
    settings.Sections.push_back(
        {Lists[i].Name, SearchWhere1->item(static_cast<int>(i))->checkState() == Qt::Checked});
  settings.Maximized = isMaximized();
  // A maximised frame has other margins: the normal bounds are read from the restored window
  // (the session's save request keeps the window as it is, and takes them as they stand).
  settings.RestoreBounds =
      settings.Maximized && restoreMaximized ? RestoreToNormal() : NormalFrameBounds();
  settings.OrigWidth = TheList->columnWidth(0);
  settings.TranWidth = TheList->columnWidth(1);
  settings.SectWidth = TheList->columnWidth(2);
  settings.SearchedWord = QueryText();
  return settings;
}
