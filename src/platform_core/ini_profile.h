// A settings file's text held in memory: its lines parsed once, read and edited in place by
// the INI rules, and its bytes for writing back in the file's own encoding (Windows-1250, or
// UTF-16 when the file starts with a UTF-16 mark). Internal to the INI functions.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform_core/ini_lexer.h"
#include "platform_core/ini_utf16.h"

namespace ini {

class TProfileText {
 public:
  // The text of a file whose bytes are `fileBytes`.
  explicit TProfileText(std::string fileBytes);
  TProfileText(const TProfileText&) = delete;
  TProfileText& operator=(const TProfileText&) = delete;

  // The value of the first `key` of the first `section`.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  // Sets the key: replaces its value in place, or adds it after the last key line of the
  // section, or adds the section at the end.
  void Write(std::string_view section, std::string_view key, std::string_view value);

  // Removes the header and the key lines of the first section of that name.
  void Erase(std::string_view section);

  // The file's bytes now: what reading them afresh would parse into these same lines.
  std::string Bytes() const;

  // Whether any edit changed the lines.
  bool Modified() const { return EverChanged; }

 private:
  struct TSectionIndex {
    size_t LastKey = 0;  // the last key line's distance from the header; 0 when none
    size_t KeyCount = 0;
    // Open addressing over the first key line of each name: (hash << 32) | distance from the
    // header, 0 for a free slot. Flat, so a section of millions of keys indexes quickly.
    std::vector<uint64_t> Keys;
  };

  const std::vector<size_t>& HeaderLines() const;
  void Invalidate();
  size_t EndLine(size_t s) const;
  std::optional<size_t> SectionNumber(std::string_view name) const;
  TSectionIndex& Index(size_t s) const;
  void BuildIndex(size_t s, TSectionIndex& index) const;
  void AddToTable(TSectionIndex& index, size_t header, size_t distance) const;
  std::optional<size_t> FindKey(size_t s, std::string_view key) const;
  std::vector<TLine> KeepAndSplit(std::string bytes);
  bool JoinLineEnds(size_t from, size_t to);
  bool Splice(size_t at, size_t count, const std::vector<TLine>& lines);
  void EndLineBefore(size_t at);
  void ReplaceValue(size_t line, std::string_view value);
  void AddKey(size_t s, std::string_view key, std::string_view value);
  void AppendSection(std::string_view section, std::string_view key, std::string_view value);
  bool FromSource(std::string_view text) const;

  std::optional<TUtf16Text> Utf16;  // set when the file is UTF-16; its Text is Source then
  std::string Plain;                // the file's bytes otherwise
  std::string_view Source;          // the text that the unedited lines point into
  std::deque<std::string> Owned;    // text of edited lines; a deque never moves its elements
  std::vector<TLine> Lines;
  bool EverChanged = false;

  // Derived from Lines when first needed, and dropped by an edit that moves sections.
  mutable bool HeadersKnown = false;
  mutable std::vector<size_t> Headers;  // the header lines in order: section s starts there
  mutable bool NamesIndexed = false;
  mutable std::unordered_map<std::string, size_t> FirstByName;  // lower-case name -> section
  mutable std::unordered_map<size_t, TSectionIndex> Sections;   // section -> its key index
};

}  // namespace ini
