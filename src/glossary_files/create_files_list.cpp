#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "glossary_files/glossary_files.h"
#include "platform_core/atomic_file.h"
#include "platform_core/cp1250.h"
#include "platform_core/in_out_error.h"
#include "platform_core/text_decoder.h"

namespace {

// "*.txt" as Windows matches it: any name ending in ".txt", whatever the letter case.
bool MatchesTxt(std::string_view name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  for (size_t k = 0; k < 3; ++k) {
    const char c = name[name.size() - 3 + k];
    if ((c | 0x20) != "txt"[k]) return false;
  }
  return true;
}

// The matching entries of `dir` of every kind, in listing order; false when it can't be listed.
bool ListTxtEntries(const std::string& dir, std::vector<std::string>& names) {
  DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!folder) return false;
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (MatchesTxt(entry->d_name)) names.emplace_back(entry->d_name);
    errno = 0;
  }
  const bool ok = errno == 0;
  ::closedir(folder);
  return ok;
}

}  // namespace

bool CreateFilesList(const std::string& dir) {
  std::vector<std::string> names;
  if (!ListTxtEntries(dir, names) || names.empty()) return false;

  std::string text;
  for (const std::string& listed : names) {
    // The list is Windows-1250, like every data file; Linux names are UTF-8, except on a share
    // mounted without conversion, whose names are written as they are, to be opened as they are.
    const std::string name =
        unicode_text::IsWellFormedUtf8(listed) ? cp1250::FromUtf8(listed) : listed;
    const std::string_view base = std::string_view(name).substr(0, name.rfind('.'));
    text.append(base).append(1, '\t').append(base).append(1, '\t').append(name).append("\r\n");
  }
  // Atomically, so that a failed write never leaves a half-written list for the next start.
  const std::string path = dir + "Files.list";
  if (const int err = ReplaceFileAtomically(path, text))
    throw EInOutError(IoCodeFromErrno(err, path));
  return true;
}
