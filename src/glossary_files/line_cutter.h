// TLineCutter turns bytes, fed in chunks of any size, into the texts of a file's lines that make
// entries, by the line rules of platform_core/line_rules.h.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "platform_core/line_rules.h"

class TLineCutter {
 public:
  // Cuts `bytes`, handing each finished line to `onLine` (a const std::string&); false once
  // the data has ended, so that nothing more need be read.
  template <class F>
  bool Feed(std::string_view bytes, F&& onLine) {
    const char* p = bytes.data();
    const char* end = line_rules::DataEnd(p, p + bytes.size());
    const bool ended = end < p + bytes.size();
    while (p < end) {
      const char* lf = line_rules::Find(p, end, '\n');
      line_rules::ForEachPieceWithoutCr(
          p, lf, [this](const char* from, const char* to) { Line.append(from, to); });
      if (lf == end) break;
      Emit(onLine);
      p = lf + 1;
    }
    if (ended) Emit(onLine);
    return !ended;
  }

  // Hands on the last line, which needs no line end; call it at the end of the file.
  template <class F>
  void Finish(F&& onLine) {
    Emit(onLine);
  }

 private:
  template <class F>
  void Emit(F&& onLine) {
    if (line_rules::MakesEntry(Line)) onLine(static_cast<const std::string&>(Line));
    Line.clear();  // keeps its capacity: no allocation per line
  }

  std::string Line;  // the line being cut, possibly begun in an earlier chunk
};
