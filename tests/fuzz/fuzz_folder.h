// The entries of a folder, for the fuzz targets that check what a write left behind.
#pragma once

#include <dirent.h>

#include <set>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"

// The names in `folder`, without "." and "..".
inline std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  FUZZ_CHECK(dir != nullptr);
  while (const dirent* e = readdir(dir))
    if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
      names.insert(e->d_name);
  closedir(dir);
  return names;
}
