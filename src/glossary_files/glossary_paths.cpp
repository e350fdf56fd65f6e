/*
 * Joins paths as plain text: "/opt/x/" gives "/opt/x/Texts/Files.list".
 */
#include "glossary_files/glossary_files.h"

std::string TextsFolder(const std::string& programFolder) { return programFolder + "Texts/"; }

std::string FilesListPath(const std::string& programFolder) {
  return programFolder + "Texts/Files.list";
}
