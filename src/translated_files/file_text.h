// A translated file's bytes, read whole, as the text its readers parse.
#pragma once

#include <sys/types.h>
#include <QString>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform_core/file_descriptor.h"

namespace translated {

enum class TTextMark { None, Utf8, Utf16 };

struct TFileText {
  std::string Bytes;  // without the mark; a UTF-16 file converted to UTF-8
  TTextMark Mark = TTextMark::None;
};

// Opens `path` for reading when it is a regular file, and gives its size.
int OpenRegularFile(const QString& path, off_t& size);

// `file.Read`; raises the file's error when it fails.
ssize_t ReadSome(const QString& path, const TFileDescriptor& file, char* to, size_t count);

// UTF-16 after its mark to UTF-8; a lone surrogate or an odd last byte is an error.
std::string Utf16ToUtf8(const QString& path, std::string_view bytes, bool bigEndian);

// Raises the error for a byte that no text holds, at its line (`bytes` start on `firstLine`).
void RequireText(const QString& path, std::string_view bytes, int firstLine = 1);

// Reads `path` whole. Only a regular file is read (a folder, FIFO or device is refused without
// waiting on it, as for the glossary); a file holding a NUL or another C0 control than TAB,
// LF, VT, FF, CR and ESC is not text and refused, as is UTF-16 that is not well-formed.
TFileText ReadFileText(const QString& path, const std::atomic<bool>* cancel);

// The offset of the first byte of `bytes` that is not part of well-formed UTF-8, or npos.
size_t FirstBadUtf8(std::string_view bytes);

// Raises the error for bytes that are not well-formed UTF-8, at the line of the first bad one.
void RequireUtf8(const QString& path, std::string_view bytes);

}  // namespace translated
