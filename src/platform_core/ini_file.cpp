/*
 * Reads and edits INI files by loading the bytes, handing them to TProfileText for lookup or
 * change, and replacing the file atomically. The free functions do that whole round for each call.
 * TIniFile instead keeps one parsed text for its reads and a list of edits in call order; each
 * edit goes to both. Flush loads the file again, replays the list on it and writes the result, so
 * the list, not the cached text, is what reaches the disk.
 */
#include "platform_core/ini_file.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "platform_core/atomic_file.h"
#include "platform_core/ini_profile.h"

namespace {

using ini::TProfileText;

// The file's bytes; nothing when it exists but cannot be read (a folder, an I/O error). A
// missing file reads as empty.
std::optional<std::string> LoadFile(const std::string& path) {
  // A missing file must stay distinct from an unreadable one: edits may start from empty text in
  // the first case, but in the second they would replace content that nobody has seen.
  TFileBytes file = ReadWholeFile(path);
  if (file.Error == 0 || file.Error == ENOENT || file.Error == ENOTDIR)
    return std::move(file.Bytes);
  return std::nullopt;
}

// Used for error messages only. When the working folder cannot be had, the path is returned as
// given.
std::string FullPath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return path;
  // getcwd ends its result with a NUL; the rest of the buffer is dropped here.
  cwd.resize(cwd.find('\0'));
  // In the root folder `cwd` already ends in "/", and a second one is avoided.
  return cwd + (cwd.back() == '/' ? "" : "/") + path;
}

// One byte of the size is set aside for a terminating NUL, as in a C buffer: size 2048 gives at
// most 2047 bytes. Size 0 is tested first because 0 - 1 would wrap to the largest size_t and cut
// nothing.
std::string CutToBuffer(std::string_view text, size_t bufferSize) {
  return std::string(text.substr(0, bufferSize == 0 ? 0 : bufferSize - 1));
}

// One edit, with its own copies of the strings so that it can be replayed after the caller's views
// are gone. Key and Value are unused when Erase is set.
struct TPendingOp {
  bool Erase = false;
  std::string Section;
  std::string Key;
  std::string Value;
};

void Apply(TProfileText& text, const TPendingOp& op) {
  if (op.Erase)
    text.Erase(op.Section);
  else
    text.Write(op.Section, op.Key, op.Value);
}

// Applies `op` as one call per edit would. That call reads the file afresh, so bytes that an
// erase left starting with a UTF-16 mark are UTF-16 for every later edit and read. True when
// the text was read again so (it differs from the file then).
bool ApplyAsCalled(std::unique_ptr<TProfileText>& text, const TPendingOp& op) {
  Apply(*text, op);
  if (!op.Erase || !text->StartsWithUtf16Mark()) return false;
  text = std::make_unique<TProfileText>(text->Bytes());
  return true;
}

// Applies `op` to the file as it is now and writes it back atomically.
bool EditFile(const std::string& fileName, const TPendingOp& op) {
  // Stopping here keeps an unreadable file from being overwritten with little more than the new
  // key.
  std::optional<std::string> bytes = LoadFile(fileName);
  if (!bytes) return false;
  TProfileText text(std::move(*bytes));
  Apply(text, op);
  // An edit that changes nothing succeeds without touching the file.
  return !text.Modified() || ReplaceFileAtomically(fileName, text.Bytes()) == 0;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    const std::string& fileName) {
  const TProfileText text(LoadFile(fileName).value_or(std::string()));
  // CutToBuffer returns a copy, so the result does not depend on `text`, which ends with this
  // function.
  return CutToBuffer(text.Find(section, key).value_or(defaultValue), bufferSize);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName) {
  return EditFile(fileName, {false, std::string(section), std::string(key), std::string(value)});
}

bool ErasePrivateProfileSection(std::string_view section, const std::string& fileName) {
  return EditFile(fileName, {true, std::string(section), {}, {}});
}

int32_t IniTextToInt(std::string_view text, int32_t defaultValue) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before the base prefix, so "-$10" gives -16.
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // No digits after the sign or prefix, as in "", "-" or "$".
  if (i == n) return defaultValue;

  if (hex) {
    uint32_t value = 0;
    int significant = 0;
    for (; i < n; ++i) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return defaultValue;
      // Leading zeros do not count towards the eight digits: "$0000000012" is 18.
      if (significant > 0 || digit != 0) ++significant;
      if (significant > 8) return defaultValue;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    // Unsigned negation wraps instead of overflowing. "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives
    // 1.
    return static_cast<int32_t>(negative ? 0u - value : value);
  }

  uint64_t value = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return defaultValue;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked at each digit, so a long run of digits can never overflow the 64-bit value. The
    // limit is one above the largest int32_t to let "-2147483648" through; the test after the loop
    // refuses it without the minus.
    if (value > 2147483648ull) return defaultValue;
  }
  if (!negative && value > 2147483647ull) return defaultValue;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(value)
                                       : static_cast<int64_t>(value));
}

struct TIniFile::TImpl {
  // Holds the file as first read plus the edits made since; null until then.
  std::unique_ptr<TProfileText> Text;  // read at the first access
  // Edits not yet written, in call order. The order matters: an erase after a write removes the
  // key, the reverse leaves it.
  std::vector<TPendingOp> Pending;

  TProfileText& Get(const std::string& fileName) {
    // An unreadable file is cached as empty here, so reads give defaults; Flush loads for itself
    // and throws instead.
    if (!Text) Text = std::make_unique<TProfileText>(LoadFile(fileName).value_or(std::string()));
    return *Text;
  }
};

TIniFile::TIniFile(std::string fileName)
    : Name(std::move(fileName)), Impl(std::make_unique<TImpl>()) {}

// Defined here, where TImpl is complete, as unique_ptr needs for deleting it. Edits not flushed
// are lost.
TIniFile::~TIniFile() = default;

// Const, yet the first read may load the file: a const unique_ptr still gives access to a mutable
// TImpl.
std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  return CutToBuffer(Impl->Get(Name).Find(section, key).value_or(defaultValue), kIniStringBuffer);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                              int32_t defaultValue) const {
  const std::optional<std::string_view> value = Impl->Get(Name).Find(section, key);
  if (!value) return defaultValue;
  // Same cut as ReadString, but on the view, without a copy.
  return IniTextToInt(value->substr(0, kIniStringBuffer - 1), defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // A value such as "yes" is no integer and so gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  TPendingOp op{false, std::string(section), std::string(key), std::string(value)};
  // Called for its loading alone: ApplyAsCalled needs Text to be there.
  Impl->Get(Name);
  // Must come before the push_back, which moves the strings out of `op`. The result matters only
  // to Flush.
  ApplyAsCalled(Impl->Text, op);
  Impl->Pending.push_back(std::move(op));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::EraseSection(std::string_view section) {
  TPendingOp op{true, std::string(section), {}, {}};
  Impl->Get(Name);
  ApplyAsCalled(Impl->Text, op);
  Impl->Pending.push_back(std::move(op));
}

void TIniFile::Flush() {
  // Also spares an object that was only read from loading the file again.
  if (Impl->Pending.empty()) return;
  // Replayed on the file as it is now, so what others wrote since we read it survives.
  std::optional<std::string> bytes = LoadFile(Name);
  // Thrown before Text or Pending is touched, so a later Flush can try again.
  if (!bytes) throw EIniFileException("Unable to write to " + FullPath(Name));
  Impl->Text.reset();  // a huge file is held once, not twice
  Impl->Text = std::make_unique<TProfileText>(std::move(*bytes));
  // Set once an erase has led to a new text object, since Modified() is then asked of that object
  // and not of the one that took the earlier edits.
  bool reread = false;
  // ApplyAsCalled stands left of the || so that it runs for each edit; the other way round, the
  // first reread would skip the rest.
  for (const TPendingOp& op : Impl->Pending) reread = ApplyAsCalled(Impl->Text, op) || reread;
  // On failure the changes stay pending and the reads go on seeing them.
  if ((reread || Impl->Text->Modified()) && ReplaceFileAtomically(Name, Impl->Text->Bytes()) != 0)
    throw EIniFileException("Unable to write to " + FullPath(Name));
  // Text stays as the cache for later reads and now includes what the file held at this flush.
  Impl->Pending.clear();
}
