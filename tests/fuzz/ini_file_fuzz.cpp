// The INI layer, three ways: one TIniFile with one Flush, one function call per edit, and the
// rules of the INI page written out plainly over the file's bytes. All three must give the same
// bytes and the same reads; a second Flush writes nothing; no temporary file is left.
//
// The input: a byte whose low four bits give the number of edits (and whose top bit starts
// from a missing file), two bytes per edit, then the file's bytes. An edit's first byte picks
// the section (low four bits) and whether the section is erased (top bit); its second picks
// the key (high four bits) and the value (low four bits).
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "platform_core/atomic_file.h"
#include "platform_core/cp1250.h"
#include "platform_core/ini_file.h"

namespace {

// Names that differ in letter case only (Windows-1250 capitals included), and values with
// blanks, quotes, brackets, "=" and ";" in them. No name or value holds a line end.
const std::array<std::string, 16> kNames = {"Options",
                                            "OPTIONS",
                                            "options",
                                            "Restore",
                                            "restore",
                                            "P\xF8"
                                            "edm\xECty",
                                            "P\xD8"
                                            "EDM\xCCTY",
                                            "Kouzla",
                                            "a",
                                            "A",
                                            "Left",
                                            "LEFT",
                                            "SearchedWord",
                                            "k",
                                            "x y",
                                            "Zz"};
const std::array<std::string, 16> kValues = {"",
                                             "1",
                                             "0",
                                             "-12",
                                             " spaced ",
                                             "\"quoted\"",
                                             "'x'",
                                             "\"",
                                             "[Options]",
                                             "; not a comment",
                                             "a=b",
                                             "$FF",
                                             "\x9A\xE8\xF8",
                                             "\t",
                                             "0x7fffffff",
                                             "2147483648"};

// ---- The rules, literally: every edit splits the bytes into lines afresh ----

struct TRuleLine {
  std::string Text;
  std::string End;  // "\r\n", "\n", "\r" or "" for an unterminated last line
};

std::vector<TRuleLine> RuleLines(const std::string& bytes) {
  std::vector<TRuleLine> lines;
  TRuleLine line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') {
      line.Text += c;
      continue;
    }
    line.End =
        c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? "\r\n" : std::string(1, c);
    i += line.End.size() - 1;
    lines.push_back(std::move(line));
    line = {};
  }
  if (!line.Text.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string Join(const std::vector<TRuleLine>& lines) {
  std::string bytes;
  for (const TRuleLine& l : lines) bytes += l.Text + l.End;
  return bytes;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

bool Same(std::string_view a, std::string_view b) {
  return cp1250::ToLower(Trim(a)) == cp1250::ToLower(Trim(b));
}

// The section name of a header line: first non-blank "[" and a "]" after it.
std::optional<std::string> HeaderOf(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty() || t[0] != '[') return std::nullopt;
  const size_t close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(std::string_view(t).substr(1, close - 1));
}

// The key name of a key line: not blank, no comment, not a header, holds "=".
std::optional<std::string> KeyOf(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty() || t[0] == ';' || HeaderOf(text) || t.find('=') == std::string::npos)
    return std::nullopt;
  return Trim(std::string_view(t).substr(0, t.find('=')));
}

// The lines [begin, end) of the first section named `section`; nothing when there is none.
std::optional<std::pair<size_t, size_t>> FindSection(const std::vector<TRuleLine>& lines,
                                                     const std::string& section) {
  for (size_t h = 0; h < lines.size(); ++h) {
    const std::optional<std::string> name = HeaderOf(lines[h].Text);
    if (!name || !Same(*name, section)) continue;
    size_t end = h + 1;
    while (end < lines.size() && !HeaderOf(lines[end].Text)) ++end;
    return std::make_pair(h, end);
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<TRuleLine>& lines, std::pair<size_t, size_t> s,
                              const std::string& key) {
  for (size_t i = s.first + 1; i < s.second; ++i)
    if (const std::optional<std::string> name = KeyOf(lines[i].Text); name && Same(*name, key))
      return i;
  return std::nullopt;
}

std::optional<std::string> RuleRead(const std::string& bytes, const std::string& section,
                                    const std::string& key) {
  const std::vector<TRuleLine> lines = RuleLines(bytes);
  const auto s = FindSection(lines, section);
  if (!s) return std::nullopt;
  const std::optional<size_t> line = FindKey(lines, *s, key);
  if (!line) return std::nullopt;
  const std::string& text = lines[*line].Text;
  std::string value = Trim(std::string_view(text).substr(text.find('=') + 1));
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return value.substr(0, kIniStringBuffer - 1);
}

std::string RuleWrite(const std::string& bytes, const std::string& section, const std::string& key,
                      const std::string& value) {
  std::vector<TRuleLine> lines = RuleLines(bytes);
  const auto s = FindSection(lines, section);
  if (!s) {
    std::string out = bytes;
    if (!lines.empty() && lines.back().End.empty()) out += "\r\n";
    return out + "[" + section + "]\r\n" + key + "=" + value + "\r\n";
  }
  if (const std::optional<size_t> line = FindKey(lines, *s, key)) {
    lines[*line].Text = *KeyOf(lines[*line].Text) + "=" + value;
    return Join(lines);
  }
  size_t last = s->first;
  for (size_t i = s->first + 1; i < s->second; ++i)
    if (KeyOf(lines[i].Text)) last = i;
  if (lines[last].End.empty()) lines[last].End = "\r\n";
  lines.insert(lines.begin() + static_cast<ptrdiff_t>(last + 1), {key + "=" + value, "\r\n"});
  return Join(lines);
}

std::string RuleErase(const std::string& bytes, const std::string& section) {
  const std::vector<TRuleLine> lines = RuleLines(bytes);
  const auto s = FindSection(lines, section);
  if (!s) return bytes;
  std::vector<TRuleLine> kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool inside = i >= s->first && i < s->second;
    if (!inside || (i != s->first && !KeyOf(lines[i].Text))) kept.push_back(lines[i]);
  }
  return Join(kept);
}

// ---- Files ----

const std::string& Folder() {
  static const std::string folder = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/trelvana_ini_fuzz.XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    return pattern + "/";
  }();
  return folder;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

std::set<std::string> FolderEntries() { return FolderNames(Folder()); }

struct TEdit {
  bool Erase;
  const std::string& Section;
  const std::string& Key;
  const std::string& Value;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t count = data[0] & 15;
  const bool missing = data[0] & 0x80;
  if (size < 1 + 2 * count) return 0;
  std::vector<TEdit> edits;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t a = data[1 + 2 * i];
    const uint8_t b = data[2 + 2 * i];
    edits.push_back({(a & 0x80) != 0, kNames[a & 15], kNames[b >> 4], kValues[b & 15]});
  }
  const std::string initial(reinterpret_cast<const char*>(data) + 1 + 2 * count,
                            size - 1 - 2 * count);
  if (missing && !initial.empty()) return 0;  // one input per missing file, not many

  const std::string one = Folder() + "one.ini";
  const std::string each = Folder() + "each.ini";
  if (!missing) {
    WriteFile(one, initial);
    WriteFile(each, initial);
  }
  // A file in UTF-16 has rules of its own; the model covers Windows-1250 files, and stops where
  // an erase leaves the bytes starting with a UTF-16 mark (from there on they read as UTF-16).
  const auto utf16 = [](const std::string& bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  };
  bool modelled = !utf16(initial);

  std::string model = initial;
  {
    TIniFile ini(one);
    for (const TEdit& e : edits) {
      if (e.Erase) {
        ini.EraseSection(e.Section);
        FUZZ_CHECK(ErasePrivateProfileSection(e.Section, each));
        model = RuleErase(model, e.Section);
        modelled = modelled && !utf16(model);
      } else {
        ini.WriteString(e.Section, e.Key, e.Value);
        FUZZ_CHECK(WritePrivateProfileString(e.Section, e.Key, e.Value, each));
        model = RuleWrite(model, e.Section, e.Key, e.Value);
      }
    }
    // Pending edits read as the file will.
    if (modelled) {
      for (const TEdit& e : edits) {
        const std::optional<std::string> expected = RuleRead(model, e.Section, e.Key);
        FUZZ_CHECK_BYTES(ini.ReadString(e.Section, e.Key, "\x01"), expected.value_or("\x01"));
        FUZZ_CHECK(ini.ReadInteger(e.Section, e.Key, -5) ==
                   (expected ? IniTextToInt(*expected, -5) : -5));
      }
    }
    ini.Flush();
    int steps = 0;
    SetAtomicFileFaultHook([&](TAtomicStep) { return ++steps, false; });
    ini.Flush();
    SetAtomicFileFaultHook(nullptr);
    FUZZ_CHECK(steps == 0);
  }

  const std::optional<std::string> oneBytes = ReadFile(one);
  const std::optional<std::string> eachBytes = ReadFile(each);
  FUZZ_CHECK(oneBytes.has_value() == eachBytes.has_value());
  FUZZ_CHECK_BYTES(oneBytes.value_or(""), eachBytes.value_or(""));
  std::set<std::string> expectedEntries;
  if (oneBytes) expectedEntries = {"one.ini", "each.ini"};
  FUZZ_CHECK(FolderEntries() == expectedEntries);
  if (modelled) {
    FUZZ_CHECK_BYTES(oneBytes.value_or(""), model);
    // Reads of the written file: the edited names, and the names the file began with.
    std::vector<std::pair<std::string, std::string>> probes;
    for (const TEdit& e : edits) probes.emplace_back(e.Section, e.Key);
    std::string lastSection;
    for (const TRuleLine& l : RuleLines(initial)) {
      if (probes.size() >= 24) break;
      if (const auto h = HeaderOf(l.Text)) lastSection = *h;
      if (const auto k = KeyOf(l.Text)) probes.emplace_back(lastSection, *k);
    }
    const TIniFile fresh(one);
    for (const auto& [section, key] : probes) {
      const std::string expected = RuleRead(model, section, key).value_or("\x01");
      FUZZ_CHECK_BYTES(fresh.ReadString(section, key, "\x01"), expected);
      FUZZ_CHECK_BYTES(GetPrivateProfileString(section, key, "\x01", kIniStringBuffer, each),
                       expected);
    }
  }
  unlink(one.c_str());
  unlink(each.c_str());
  return 0;
}
