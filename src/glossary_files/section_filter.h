// Reading a section file for one lookup: only the entries that a filter may accept are kept,
// so that what is held and ordered afterwards follows the result, not the file. The file is
// read in chunks into one reused buffer, with the decoding, line rules and errors of
// ReadSectionFile; the kept entries are those ReadSectionFile gives, in file order, less the
// ones the filter turns down.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ListService/ttl_types.h"
#include "glossary_files/glossary_files.h"

// Which lines a reader keeps. A line's terms are its bytes before the first TAB and between
// the first and the second TAB, as in an entry.
class TEntryFilter {
 public:
  virtual ~TEntryFilter() = default;
  // Bytes after the text handed to CandidateLines that may be read.
  static constexpr size_t Padding = TTLitems::Padding;
  // Appends to `starts`, ascending, the offset of every line of text [0, size) that may hold
  // an accepted entry (more may be given, none may be missed). The text is whole lines, each
  // ending with LF, with maybe a CR right before the LF that is not part of the line; it holds
  // no other CR and no byte 26.
  virtual void CandidateLines(const char* text, size_t size, std::vector<size_t>& starts) const = 0;
  // Whether the entry with these terms is kept.
  virtual bool Accepts(std::string_view orig, std::string_view tran) const = 0;
};

// The entries of the section file at `path` that `filter` accepts, every Sect `sect`. A null
// filter keeps none, but the file is still read through, so that it fails as ReadSectionFile
// would. Raises what ReadSectionFile raises. `chunkBytes` is the most one read asks for.
TTLitems ReadMatchingEntries(const std::string& path, const std::string& sect,
                             const TEntryFilter* filter, size_t chunkBytes = ReadChunkBytes);
