// The stored settings: read into the controls when the window is created, written back from
// them when it is closed. The settings_file unit holds the keys and their order; this file
// only moves values between it and the window.
#include <QCheckBox>
#include <QFrame>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>

#include <algorithm>

#include "MainU/tmf.h"
#include "MainU/window_settings.h"
#include "platform/app_services.h"

namespace {

// Room for a frame that the compositor draws around the window, which Qt cannot know (a server-
// side title bar and borders: sway's are 25 and 2 pixels, KWin's about 30 and 4). As much below
// as above: sway centres a window without its title bar.
constexpr QMargins kServerFrameRoom{8, 32, 8, 32};

}  // namespace

void TMF::ApplySettings() {
  TWindowSettings controls(*this);
  ApplyStoredSettings(IniPath, controls);
  FitStoredSize();
}

void TMF::FitStoredSize() {
  // X11 keeps the stored bounds exactly; they are applied at the end of start-up.
  if (Services.CanPlaceWindows()) return;
  // The compositor places a window at the size it has when first shown: a size applied later
  // grows it past the screen's edge. So it gets the stored size now, no larger than the
  // screen's free area.
  const QRect area = screen()->availableGeometry();
  const QMargins room = FrameMargins().isNull() ? kServerFrameRoom : QMargins();
  TRect fitted = RestoreBounds;
  fitted.Right = fitted.Left + std::min(RestoreBounds.Right - RestoreBounds.Left,
                                        std::max(1, area.width() - room.left() - room.right()));
  fitted.Bottom = fitted.Top + std::min(RestoreBounds.Bottom - RestoreBounds.Top,
                                        std::max(1, area.height() - room.top() - room.bottom()));
  if (fitted != RestoreBounds) {
    UnfittedBounds = RestoreBounds;
    FittedBounds = fitted;
    RestoreBounds = fitted;
  }
  if (!isMaximized()) SetFrameBounds(RestoreBounds);
}

TRect TMF::BoundsToStore(const TRect& bounds) const {
  return UnfittedBounds && bounds == FittedBounds ? *UnfittedBounds : bounds;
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
  if (!SetP->isHidden() && !settings.Maximized)
    settings.RestoreBounds = BoundsToStore(RestoreBounds);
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
  settings.RestoreBounds = BoundsToStore(
      settings.Maximized && restoreMaximized ? RestoreToNormal() : NormalFrameBounds());
  settings.OrigWidth = TheList->columnWidth(0);
  settings.TranWidth = TheList->columnWidth(1);
  settings.SectWidth = TheList->columnWidth(2);
  settings.SearchedWord = QueryText();
  return settings;
}
