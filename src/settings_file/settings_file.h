// The settings file: its path, its key table, the order in which the stored settings are read
// into the window's controls and the order in which they are saved. Qt-free: the window moves
// values between its controls and these functions and adds nothing of its own.
//
// Reading never fails: a missing file, section or key, or a value that is not of the key's
// type gives the key's default, and every default is the state of its control at the moment of
// the read. Saving replaces the sections "Options" and "Restore" whole and writes the file in
// one atomic replace; when it cannot, it raises EIniFileException ("Unable to write to <path>")
// and the file stays as it was. Every function opens its own INI object on the path and
// releases it before it returns, except TSectionStates, which keeps one for a whole list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform_core/ini_file.h"

// A window rectangle in pixels: left, top, right, bottom (right = left + width).
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  friend bool operator==(const TRect&, const TRect&) = default;
};

// One item of the section check list, as saved: the section's Name and its check state.
struct TSectionCheck {
  std::string Name;  // Windows-1250 bytes
  bool Checked = true;

  friend bool operator==(const TSectionCheck&, const TSectionCheck&) = default;
};

// Everything the settings file holds. The member initialisers are the design states, i.e. what
// a first start without a file ends up with (RestoreBounds excepted: that default is the
// window's centred rectangle, which only the window knows).
struct TStoredSettings {
  bool SearchWhat1 = true;   // "OrigSearch": search the source terms
  bool SearchWhat2 = true;   // "TranSearch": search the translations
  bool SearchHow1 = false;   // prefix mode radio button
  bool SearchHow2 = true;    // contains mode radio button; saved as "FullTextSearch"
  bool ClipConn1 = true;     // "PasteFromClipboard"
  bool ClipConn2 = true;     // "CopyToClipboard"
  TRect RestoreBounds;       // the window's normal bounds ("Left", "Top", "Width", "Height")
  bool Maximized = false;    // "Maximized"
  int OrigWidth = 130;       // width of the grid's column 0
  int TranWidth = 139;       // column 1
  int SectWidth = 66;        // column 2
  std::string SearchedWord;  // the search box's text, Windows-1250 bytes
  std::vector<TSectionCheck> Sections;  // the section check list, first to last (saving only)

  friend bool operator==(const TStoredSettings&, const TStoredSettings&) = default;
};

// The settings file of an executable: its full path with ".ini" appended.
std::string SettingsPath(std::string_view exePath);

// The controls that applying the stored settings sets, one step at a time. The window
// implements it over its real controls; each setter must have the same effects as a change
// made by the user (the radio buttons exclude each other, unchecking one search place checks
// the other), because the following reads take the controls' states as their defaults.
class TSettingsControls {
 public:
  virtual ~TSettingsControls() = default;

  virtual bool SearchWhat1() const = 0;
  virtual void SetSearchWhat1(bool checked) = 0;
  virtual bool SearchWhat2() const = 0;
  virtual void SetSearchWhat2(bool checked) = 0;
  // Only SearchHow2's state is ever a default; SearchHow1 is set, never read.
  virtual bool SearchHow2() const = 0;
  virtual void SetSearchHow1(bool checked) = 0;
  virtual void SetSearchHow2(bool checked) = 0;
  virtual bool ClipConn1() const = 0;
  virtual void SetClipConn1(bool checked) = 0;
  virtual bool ClipConn2() const = 0;
  virtual void SetClipConn2(bool checked) = 0;
  // The window's bounds now (centred at creation): the defaults of "Left" to "Height".
  virtual TRect WindowBounds() const = 0;
  // Stores the bounds that the start-up sequence gives the window at its end; does not move it.
  virtual void SetRestoreBounds(const TRect& bounds) = 0;
  // Called only when "Maximized" reads true: the window is maximised when first shown.
  virtual void MaximizeWindow() = 0;
  // Width of the result grid's column 0, 1 or 2.
  virtual int ColumnWidth(int column) const = 0;
  virtual void SetColumnWidth(int column, int width) = 0;
};

// The rule that one search place stays checked: after search place `place` (1: SearchWhat1,
// 2: SearchWhat2) changed to `checked`, an unchecked place checks the other one. Both the
// window's click handlers and TPlainSettingsControls follow it.
void KeepOneSearchPlace(TSettingsControls& controls, int place, bool checked);

// Applies the stored settings from the file at `iniPath` to `controls`, in this order:
// "OrigSearch", "TranSearch", "FullTextSearch" (read twice: SearchHow1 gets the opposite, then
// SearchHow2 the value), "PasteFromClipboard", "CopyToClipboard", the four bounds,
// "Maximized", the three column widths. "TextFileCounts" is never read.
void ApplyStoredSettings(const std::string& iniPath, TSettingsControls& controls);

// The controls as plain values, for tests and for callers without a window: check boxes and
// radio buttons react as the window's do, so applying a file with both search places false
// leaves SearchWhat1 checked and SearchWhat2 unchecked.
class TPlainSettingsControls final : public TSettingsControls {
 public:
  TPlainSettingsControls() = default;
  TPlainSettingsControls(const TStoredSettings& state, const TRect& window)
      : State(state), Window(window) {}

  TStoredSettings State;  // the controls' states; RestoreBounds and Maximized as applied
  TRect Window;           // the window's current bounds (the bounds' defaults)

  bool SearchWhat1() const override { return State.SearchWhat1; }
  void SetSearchWhat1(bool checked) override;
  bool SearchWhat2() const override { return State.SearchWhat2; }
  void SetSearchWhat2(bool checked) override;
  bool SearchHow2() const override { return State.SearchHow2; }
  void SetSearchHow1(bool checked) override;
  void SetSearchHow2(bool checked) override;
  bool ClipConn1() const override { return State.ClipConn1; }
  void SetClipConn1(bool checked) override { State.ClipConn1 = checked; }
  bool ClipConn2() const override { return State.ClipConn2; }
  void SetClipConn2(bool checked) override { State.ClipConn2 = checked; }
  TRect WindowBounds() const override { return Window; }
  void SetRestoreBounds(const TRect& bounds) override { State.RestoreBounds = bounds; }
  void MaximizeWindow() override { State.Maximized = true; }
  int ColumnWidth(int column) const override;
  void SetColumnWidth(int column, int width) override;
};

// The stored check states of the sections, read through one INI object opened once for the
// whole section list.
class TSectionStates {
 public:
  explicit TSectionStates(const std::string& iniPath);

  // The Boolean stored under the section's Name in "Options"; true when there is none, and for
  // a Name that is never written (see SaveSettings).
  bool Read(std::string_view name) const;

 private:
  TIniFile Ini;
};

// The stored query: "SearchedWord" of "Restore" (at most 2047 bytes), empty when there is none.
std::string ReadStoredQuery(const std::string& iniPath);

// Saves `settings` to the file at `iniPath`: erases "Options"; writes "OrigSearch",
// "TranSearch", "FullTextSearch", "PasteFromClipboard", "CopyToClipboard", "TextFileCounts"
// (= "FullTextSearch") and one key per item of `Sections` in order; erases "Restore"; writes
// "Maximized", "Left", "Top", "Width", "Height", "OrigWidth", "TranWidth", "SectWidth",
// "SearchedWord"; then writes the file in one atomic replace. Raises EIniFileException when
// it cannot; the file then stays as it was. A section whose Name would not read back as that
// key (empty, a blank at either end, opening with "[" or ";", holding "=" or a line end) gets
// no key, and every value is cut at its first CR or LF, so no value writes lines of its own.
void SaveSettings(const std::string& iniPath, const TStoredSettings& settings);
