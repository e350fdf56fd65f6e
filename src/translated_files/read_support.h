// What every reader of a translated file shares: its errors, which name the file (and the
// line), and the cancel flag looked at now and then.
#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <string_view>

#include "translated_files/translated_file.h"

namespace translated {

// Raises ETranslatedFileError "<path>: <text>", or "<path>:<line>: <text>" when line > 0.
[[noreturn]] void Fail(const QString& path, int line, const QString& text);

// Raises ETranslatedCancelled when `cancel` is set.
inline void CheckCancel(const std::atomic<bool>* cancel) {
  if (cancel && cancel->load(std::memory_order_relaxed)) throw ETranslatedCancelled();
}

// The 1-based line that holds byte `offset` of `text`.
int LineOfOffset(std::string_view text, size_t offset);

// Well-formed UTF-8 as text, a U+FEFF at its start kept (QString::fromUtf8 drops it as a mark).
QString Utf8Text(std::string_view utf8);

// Whether the two names are equal ignoring the case of a to z.
bool SameName(std::string_view a, std::string_view b);

}  // namespace translated
