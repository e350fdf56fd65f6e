// The readers of each format, behind ReadTranslatedFile: each parses a file's text and raises
// ETranslatedFileError naming the file (and the line) where it does not fit its format.
#pragma once

#include <QString>

#include "translated_files/file_text.h"
#include "translated_files/translated_file.h"

namespace translated {

// Reads the file itself, line by line.
TTranslatedFile ReadPo(const QString& path, const std::atomic<bool>* cancel);

TTranslatedFile ReadXliff(const QString& path, const TFileText& text,
                          const std::atomic<bool>* cancel);

TTranslatedFile ReadDelimited(const QString& path, const TFileText& text,
                              const TTranslatedReadOptions& options);

}  // namespace translated
