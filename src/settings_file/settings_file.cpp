/*
 * Moves the program's settings between an INI file and the window's controls. Loading reads each
 * key with the control's present value as the fallback, so a missing key leaves that setting as it
 * was. Saving erases and rewrites the same two sections. Section check states share the Options
 * section with the fixed keys, and one name test guards both their writing and their reading.
 */
#include "settings_file/settings_file.h"

#include <cstdint>

namespace {

constexpr std::string_view kOptions = "Options";
constexpr std::string_view kRestore = "Restore";

// left + size as the window's integer arithmetic gives it: wrapping, never undefined.
int AddWrapping(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Adding the result to `b` with AddWrapping gives `a` again even after overflow: 2000000000 less
// -2000000000 wraps to -294967296, and adding that to -2000000000 gives 2000000000.
int SubWrapping(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Whether a section's Name reads back as the key it would be written under. A Name that does
// not (empty, blanks at its ends, opening with "[" or ";", holding "=" or a line end) would be
// read as something else, and kept by the next erase, so the file would grow at every save.
bool IsPlainKey(std::string_view name) {
  // The empty test must come first, since front() and back() need at least one character.
  if (name.empty() || name.front() == '[' || name.front() == ';') return false;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (blank(name.front()) || blank(name.back())) return false;
  return name.find_first_of("=\r\n") == std::string_view::npos;
}

// A value up to its first line end: a line break in a value would write lines of its own.
std::string_view FirstLine(std::string_view value) {
  // With no line end, find_first_of gives npos and substr keeps the whole value.
  return value.substr(0, value.find_first_of("\r\n"));
}

}  // namespace

std::string SettingsPath(std::string_view exePath) { return std::string(exePath) + ".ini"; }

void ApplyStoredSettings(const std::string& iniPath, TSettingsControls& controls) {
  const TIniFile ini(iniPath);
  controls.SetSearchWhat1(ini.ReadBool(kOptions, "OrigSearch", controls.SearchWhat1()));
  controls.SetSearchWhat2(ini.ReadBool(kOptions, "TranSearch", controls.SearchWhat2()));
  // Both search modes come from one key, so they end up opposite. The second read's fallback is
  // taken after this call; with the plain controls a missing key still keeps contains mode if it
  // was on, and otherwise gives prefix mode.
  controls.SetSearchHow1(!ini.ReadBool(kOptions, "FullTextSearch", controls.SearchHow2()));
  controls.SetSearchHow2(ini.ReadBool(kOptions, "FullTextSearch", controls.SearchHow2()));
  controls.SetClipConn1(ini.ReadBool(kOptions, "PasteFromClipboard", controls.ClipConn1()));
  controls.SetClipConn2(ini.ReadBool(kOptions, "CopyToClipboard", controls.ClipConn2()));

  const TRect window = controls.WindowBounds();
  TRect bounds;
  bounds.Left = ini.ReadInteger(kRestore, "Left", window.Left);
  bounds.Top = ini.ReadInteger(kRestore, "Top", window.Top);
  const int width = ini.ReadInteger(kRestore, "Width", SubWrapping(window.Right, window.Left));
  const int height = ini.ReadInteger(kRestore, "Height", SubWrapping(window.Bottom, window.Top));
  // The file holds sizes, not right and bottom edges: Left 100 and Width 800 give Right 900. If
  // only Left is missing, the stored width is applied from the window's present left edge.
  bounds.Right = AddWrapping(bounds.Left, width);
  bounds.Bottom = AddWrapping(bounds.Top, height);
  controls.SetRestoreBounds(bounds);

  // A missing or false key leaves the window's state alone; nothing here undoes a maximized
  // window.
  if (ini.ReadBool(kRestore, "Maximized", false)) controls.MaximizeWindow();

  controls.SetColumnWidth(0, ini.ReadInteger(kRestore, "OrigWidth", controls.ColumnWidth(0)));
  controls.SetColumnWidth(1, ini.ReadInteger(kRestore, "TranWidth", controls.ColumnWidth(1)));
  controls.SetColumnWidth(2, ini.ReadInteger(kRestore, "SectWidth", controls.ColumnWidth(2)));
}

// `place` is the box that has just changed; clearing it ticks the other, so a search keeps a place
// to look in. The nested setter comes back here with `checked` true and stops at once. If the file
// turns both off while both are on, clearing 1 ticks 2, then clearing 2 ticks 1, leaving only 1
// on.
void KeepOneSearchPlace(TSettingsControls& controls, int place, bool checked) {
  if (checked) return;
  if (place == 1)
    controls.SetSearchWhat2(true);
  else
    controls.SetSearchWhat1(true);
}

// The click handlers run only on a change, as a check box's do.
void TPlainSettingsControls::SetSearchWhat1(bool checked) {
  if (State.SearchWhat1 == checked) return;
  State.SearchWhat1 = checked;
  KeepOneSearchPlace(*this, 1, checked);
}

void TPlainSettingsControls::SetSearchWhat2(bool checked) {
  if (State.SearchWhat2 == checked) return;
  State.SearchWhat2 = checked;
  KeepOneSearchPlace(*this, 2, checked);
}

// Ticking one mode clears the other directly in State; clearing one does not tick the other, so
// both can be off between calls.
void TPlainSettingsControls::SetSearchHow1(bool checked) {
  State.SearchHow1 = checked;
  if (checked) State.SearchHow2 = false;
}

void TPlainSettingsControls::SetSearchHow2(bool checked) {
  State.SearchHow2 = checked;
  if (checked) State.SearchHow1 = false;
}

int TPlainSettingsControls::ColumnWidth(int column) const {
  switch (column) {
    case 0:
      return State.OrigWidth;
    case 1:
      return State.TranWidth;
    // Any column but 0 and 1 is taken as the section column, here and in SetColumnWidth.
    default:
      return State.SectWidth;
  }
}

void TPlainSettingsControls::SetColumnWidth(int column, int width) {
  switch (column) {
    case 0:
      State.OrigWidth = width;
      break;
    case 1:
      State.TranWidth = width;
      break;
    default:
      State.SectWidth = width;
      break;
  }
}

TSectionStates::TSectionStates(const std::string& iniPath) : Ini(iniPath) {}

bool TSectionStates::Read(std::string_view name) const {
  // A name that SaveSettings would not write is not looked up and counts as checked, the same as a
  // section with no stored key.
  return !IsPlainKey(name) || Ini.ReadBool(kOptions, name, true);
}

std::string ReadStoredQuery(const std::string& iniPath) {
  return TIniFile(iniPath).ReadString(kRestore, "SearchedWord", "");
}

void SaveSettings(const std::string& iniPath, const TStoredSettings& settings) {
  TIniFile ini(iniPath);
  // Erasing before the first write drops the keys of sections no longer in the list.
  ini.EraseSection(kOptions);
  ini.WriteBool(kOptions, "OrigSearch", settings.SearchWhat1);
  ini.WriteBool(kOptions, "TranSearch", settings.SearchWhat2);
  ini.WriteBool(kOptions, "FullTextSearch", settings.SearchHow2);
  ini.WriteBool(kOptions, "PasteFromClipboard", settings.ClipConn1);
  ini.WriteBool(kOptions, "CopyToClipboard", settings.ClipConn2);
  ini.WriteBool(kOptions, "TextFileCounts", settings.SearchHow2);
  for (const TSectionCheck& section : settings.Sections)
    if (IsPlainKey(section.Name)) ini.WriteBool(kOptions, section.Name, section.Checked);

  const TRect& b = settings.RestoreBounds;
  ini.EraseSection(kRestore);
  ini.WriteBool(kRestore, "Maximized", settings.Maximized);
  ini.WriteInteger(kRestore, "Left", b.Left);
  ini.WriteInteger(kRestore, "Top", b.Top);
  // Stored as a size because ApplyStoredSettings adds it back to Left.
  ini.WriteInteger(kRestore, "Width", SubWrapping(b.Right, b.Left));
  ini.WriteInteger(kRestore, "Height", SubWrapping(b.Bottom, b.Top));
  ini.WriteInteger(kRestore, "OrigWidth", settings.OrigWidth);
  ini.WriteInteger(kRestore, "TranWidth", settings.TranWidth);
  ini.WriteInteger(kRestore, "SectWidth", settings.SectWidth);
  ini.WriteString(kRestore, "SearchedWord", FirstLine(settings.SearchedWord));
  ini.Flush();
}
