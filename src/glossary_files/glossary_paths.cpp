#include <algorithm>

#include "glossary_files/glossary_files.h"
#include "platform/cp1250.h"

std::string TextsFolder(const std::string& programFolder) { return programFolder + "Texts/"; }

std::string FilesListPath(const std::string& programFolder) {
  return programFolder + "Texts/Files.list";
}

std::string SectionFilePath(const std::string& textsFolder, const std::string& fileName) {
  // Lists are often made on Windows: their names are Windows-1250 and may use backslashes.
  std::string name = cp1250::ToUtf8(fileName);
  std::replace(name.begin(), name.end(), '\\', '/');
  return textsFolder + name;
}
