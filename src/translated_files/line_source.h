// A text file's lines, read in pieces so that a big file is never held whole: the mark is
// dropped, UTF-16 converted to UTF-8 (that file is read whole), every line checked as text.
#pragma once

#include <QString>

#include <atomic>
#include <string>
#include <string_view>

#include "translated_files/file_text.h"

namespace translated {

class TLineSource {
 public:
  // Opens `path` as ReadFileText does and reads its first piece.
  TLineSource(const QString& path, const std::atomic<bool>* cancel);

  TTextMark Mark() const { return TextMark; }

  // The next line, without its LF; valid until the next call. False at the end of the file.
  bool Next(std::string_view& line);

  // The 1-based number of the line last handed out.
  int Number() const { return Line; }

 private:
  bool Fill();

  const QString& Path;
  const std::atomic<bool>* Cancel;
  off_t Unread = 0;  // by the file's size at the open
  TFileDescriptor File;
  std::string Buffer;
  size_t Pos = 0;      // the start of the next line in Buffer
  size_t Scanned = 0;  // Buffer holds no LF between Pos and this
  bool End = false;
  int Line = 0;
  TTextMark TextMark = TTextMark::None;
};

}  // namespace translated
