// The section list Files.list and the translation files in the Texts folder: reading them
// into sections and entries, and writing a substitute list. Paths are Linux paths; a
// section's FileName (Windows-1250, maybe with backslashes) is turned into one by
// SectionFilePath.
#pragma once

#include <cstddef>
#include <string>

#include "ListService/ttl_types.h"

// Reads the text file at `path` (UTF-8 file system path) and hands every non-comment line to
// AddLine, under the line rules of line_cutter.h (empty lines are skipped; a byte 26 anywhere
// ends the data). Index -1: `path` is the section list and the target is all of `sections`;
// otherwise the target is the Items of section `index`. Raises EInOutError when the file
// cannot be opened, a folder included (the target is then unchanged), or read (what was
// appended stays).
void ReadLines(TTLarray& sections, const std::string& path, int index);

// Test seam: the bytes that each read of ReadLines asks for; 0 restores the default.
void SetReadChunkBytes(size_t bytes);

// Turns one non-comment line into a section (index -1) or an entry of section `index`.
void AddLine(TTLarray& sections, const std::string& line, int index);

// Writes `dir` + "Files.list" from the *.txt entries of `dir` (which ends with "/"), in
// listing order, names in Windows-1250; an existing list is replaced whole, through a
// temporary file and a rename. False, and nothing written, when nothing matches or `dir`
// cannot be listed. Raises EInOutError when the list cannot be created or written.
bool CreateFilesList(const std::string& dir);

// The program folder's Texts folder and section list ("<program folder>Texts/..."); the
// program folder ends with "/".
std::string TextsFolder(const std::string& programFolder);
std::string FilesListPath(const std::string& programFolder);

// The path of a section's file: the Texts folder followed by FileName converted from
// Windows-1250 to UTF-8, backslashes taken as folder separators.
std::string SectionFilePath(const std::string& textsFolder, const std::string& fileName);
