// A fresh folder under the test temporary directory, removed with everything in it at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

// The constructor makes the folder and the destructor deletes it, so paths from operator/ work
// only while the object lives; WriteBytes and ReadBytes take such full paths.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = testing::TempDir() + "trelvana_XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable buffer.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    Path = pattern;
  }
  ~TTempFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  // A copy's destructor would delete the folder still in use.
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  std::string operator/(const std::string& name) const { return Path + "/" + name; }

  // The names in the folder.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    // Not recursive: a subfolder adds its own name, not its contents.
    for (const auto& entry : std::filesystem::directory_iterator(Path))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::string Path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as "", like an empty one.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
