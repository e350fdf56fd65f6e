// The readers of each format, behind ReadTranslatedStrings: each parses a file's text, hands its
// strings to the sink as they are read and raises ETranslatedFileError naming the file (and the
// line) where it does not fit its format. Each gives the file without its strings.
#pragma once

#include <QString>

#include "translated_files/file_text.h"
#include "translated_files/translated_file.h"

namespace translated {

// Reads the file itself, line by line.
TTranslatedFile ReadPo(const QString& path, const std::atomic<bool>* cancel,
                       TTranslatedStringSink& sink);

TTranslatedFile ReadXliff(const QString& path, const TFileText& text,
                          const std::atomic<bool>* cancel, TTranslatedStringSink& sink);

TTranslatedFile ReadDelimited(const QString& path, const TFileText& text,
                              const TTranslatedReadOptions& options, TTranslatedStringSink& sink);

}  // namespace translated
