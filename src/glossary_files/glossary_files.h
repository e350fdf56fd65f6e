// The section list Files.list and the translation files in the Texts folder: reading them
// into sections and entries, and writing a substitute list. Paths are Linux paths; a
// section's FileName (Windows-1250, maybe with backslashes) is turned into one by
// SectionFilePath.
#pragma once

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "ListService/ttl_types.h"

// The most bytes one read of a file asks for: few system calls for a big section, small enough
// to stay in the cache while it is cut into lines.
inline constexpr size_t ReadChunkBytes = size_t{1} << 18;

// A section file too large for a section's compact storage (TTLitems::MaxTextBytes).
class ESectionTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the text file at `path` (UTF-8 file system path) and hands every non-comment line to
// AddLine, under the line rules of line_cutter.h (empty lines are skipped; a byte 26 anywhere
// ends the data). A file saved as UTF-8 or UTF-16 is converted to Windows-1250 first
// (platform/text_decoder.h). Index -1: `path` is the section list and the target is all of
// `sections`; otherwise the target is the Items of section `index`. Gives the number of
// characters that Windows-1250 could not hold, read as '?'. Raises EInOutError when the file
// cannot be opened, anything but a regular file included (the target is then unchanged), or
// read (what was appended stays). `chunkBytes` is the most one read asks for. A section file
// larger than TTLitems can hold raises ESectionTooLarge (the section is then empty).
size_t ReadLines(TTLarray& sections, const std::string& path, int index,
                 size_t chunkBytes = ReadChunkBytes);

// A section file's entries in file order, read as ReadLines reads them, every Sect `sect`;
// `replaced`, when given, receives ReadLines' count. Touches nothing else, so it may run on
// any thread. Raises what ReadLines raises. When `stop` is given and turns true, reading ends
// at the next chunk and no entries are given.
TTLitems ReadSectionFile(const std::string& path, const std::string& sect,
                         size_t chunkBytes = ReadChunkBytes, size_t* replaced = nullptr,
                         const std::atomic<bool>* stop = nullptr);

// Reading and ordering of one section's file, as start-up does them (ReadSectionFile, then
// SortItems); may run on any thread.
TTLitems LoadSection(const std::string& path, const std::string& sect, size_t* replaced = nullptr);

// Turns one non-comment line into a section (index -1) or an entry of section `index`.
void AddLine(TTLarray& sections, const std::string& line, int index);

// Writes `dir` + "Files.list" from the *.txt entries of `dir` (which ends with "/"), in
// listing order, names in Windows-1250 (a name that is not UTF-8 byte for byte); an existing list
// is replaced whole, through a temporary file and a rename. False, and nothing written, when
// nothing matches or `dir` cannot be listed. Raises EInOutError when the list cannot be created or
// written.
bool CreateFilesList(const std::string& dir);

// The program folder's Texts folder and section list ("<program folder>Texts/..."); the
// program folder ends with "/".
std::string TextsFolder(const std::string& programFolder);
std::string FilesListPath(const std::string& programFolder);

// The path of a section's file: the Texts folder followed by FileName converted from
// Windows-1250 to UTF-8, backslashes taken as folder separators. When no such file exists, the
// one that Windows would open: FileName's unchanged bytes, else each name on the way matched
// regardless of letter case and trailing blanks and dots (see section_file_lookup.cpp); when
// nothing matches, the path as far as it was found, so that opening it fails.
std::string SectionFilePath(const std::string& textsFolder, const std::string& fileName);
