// The settings file's INI functions: private-profile reading, writing and erasing that behave
// as the Windows ones do, and the INI class TIniFile over them.
//
// Names of sections and keys match without regard to letter case (Windows-1250 letters
// included); blanks around names and values are ignored; a value in one matching pair of quotes
// loses them; CR LF, LF and CR all end a line; a "[" line without "]" is no header; only the
// first of duplicate sections or keys counts and keys before the first section are
// unreachable. A file that is missing or cannot be read reads as empty, so every read gives its
// default. A file that starts with a UTF-16 byte-order mark is read as UTF-16 (its text meets
// the rules in Windows-1250) and written back in UTF-16 with its mark. Writing keeps every byte
// of the file that the write does not concern.
//
// A TIniFile reads its file once, keeps its writes in memory (its own reads see them) and
// writes them all by Flush() in one replace by the rules of atomic_file.h. A failed Flush
// raises EIniFileException and leaves the old file byte for byte as it was. The destructor
// never writes and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// The INI error: "Unable to write to <full path>".
class EIniFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The buffer size of TIniFile::ReadString: values come back cut to 2047 bytes.
inline constexpr size_t kIniStringBuffer = 2048;

// The value of `key` in `section` of the file, or `defaultValue` when the file, the section or
// the key is missing; either cut to bufferSize - 1 bytes (nothing when bufferSize is 0).
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    const std::string& fileName);

// Sets `key` in `section` of the file to `value`, creating the key, the section or the file as
// needed; false when the file cannot be written (it then stays as it was).
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName);

// Removes the header and the key lines of `section` (comments stay); a missing section is no
// error. False when the file cannot be written (it then stays as it was).
bool ErasePrivateProfileSection(std::string_view section, const std::string& fileName);

// A value's text as a 32-bit integer, `defaultValue` when it is not one: leading spaces, one
// optional sign, then decimal digits or, after "$", "0x", "0X", "x" or "X", at most eight
// significant hexadecimal digits taken as a 32-bit pattern.
int32_t IniTextToInt(std::string_view text, int32_t defaultValue);

class TIniFile {
 public:
  // Opens the INI object on `fileName`; the file is read at the first access.
  explicit TIniFile(std::string fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // The value (at most 2047 bytes), or `defaultValue` when the key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // The value as an Integer (IniTextToInt), `defaultValue` when missing or not an Integer.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
  // ReadInteger with default 1 or 0; true when not zero.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Pending writes, seen by this object's reads, written by Flush(). Values go out unchanged.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Decimal, with a leading "-" when negative.
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // "1" or "0".
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // Removes the section's header and key lines; its comments stay.
  void EraseSection(std::string_view section);

  // Applies the pending changes to the file as it is now and replaces it atomically. Raises
  // EIniFileException("Unable to write to <full path>") when any step fails; the old file then
  // stays byte for byte and no temporary file is left. Nothing pending: nothing is written.
  void Flush();

 private:
  struct TImpl;
  std::string Name;
  std::unique_ptr<TImpl> Impl;
};
