/*
 * Feeds byte strings to TLineCutter and collects the lines it hands to a callback. LinesCutAt
 * plays the reader: one Feed for each chunk, an early stop when Feed returns false, otherwise
 * Finish at the end. Each case runs whole, cut once at every position and byte by byte, so the
 * line rules must hold wherever a read happens to end.
 */
#include "glossary_files/line_cutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;  // "…"s keeps NUL bytes
using TLines = std::vector<std::string>;

// Feeds `bytes` cut at `cuts` (ascending positions) as the reading loop does: it stops at the
// end of data and finishes at the end of the file.
TLines LinesCutAt(const std::string& bytes, const std::vector<size_t>& cuts) {
  TLines lines;
  const auto add = [&](const std::string& line) { lines.push_back(line); };
  TLineCutter cutter;
  size_t from = 0;
  // One chunk more than there are cuts: the last runs to the end of the bytes, and no cuts means a
  // single chunk.
  for (size_t k = 0; k <= cuts.size(); ++k) {
    const size_t to = k < cuts.size() ? cuts[k] : bytes.size();
    // False means that byte 26 was met. Finish is not called then, so Feed itself must already
    // have handed over the line before that byte.
    if (!cutter.Feed(std::string_view(bytes).substr(from, to - from), add)) return lines;
    from = to;
  }
  // Hands over a last line that has no LF.
  cutter.Finish(add);
  return lines;
}

struct TCase {
  const char* Name;
  std::string Bytes;
  TLines Expected;
};

TEST(LineCutterTest, AppliesTheLineRulesWhereverTheChunksEnd) {
  const TLines ab = {"a", "b"};
  const TCase cases[] = {
      {"CR LF", "a\r\nb\r\n", ab},
      {"LF", "a\nb\n", ab},
      {"mixed", "a\r\nb\n", ab},
      {"no last line end", "a\r\nb", ab},
      {"lone CR dropped", "x\ry\r\n\rb\r", {"xy", "b"}},
      {"CR CR LF", "a\r\r\nb", ab},
      {"LF CR", "a\n\rb", ab},
      {"empty", "", {}},
      {"only a line end", "\r\n", {}},
      {"empty lines skipped", "\r\na\r\n\n\r\r\nb\r\n\r\n", ab},
      {"only comments", "/a\r\n//\n/", {}},
      {"space before the slash", " /a\r\n", {" /a"}},
      {"slash later in the line", "a/\r\n", {"a/"}},
      {"byte 26 at a line start", "a\r\nb\r\n\x1a\r\nc\r\n", ab},
      {"byte 26 first",
       "\x1a"
       "a\r\n",
       {}},
      {"byte 26 inside a line ends the data", "a\r\nb\x1ajunk\r\nc", ab},
      {"byte 26 after a lone CR", "a\r\nb\r\r\x1a\nc", ab},
      {"byte 26 in a comment", "a\r\n/b\x1a\r\nc", {"a"}},
      {"NUL bytes", "a\0b\r\n\0"s, {"a\0b"s, "\0"s}},
      {"high bytes", "\x8a\xed\r\n\xff", {"\x8a\xed", "\xff"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(LinesCutAt(c.Bytes, {}), c.Expected);
    // Cuts at 0 and at the size leave an empty chunk, which must change nothing.
    for (size_t at = 0; at <= c.Bytes.size(); ++at) {
      SCOPED_TRACE("cut at " + std::to_string(at));
      EXPECT_EQ(LinesCutAt(c.Bytes, {at}), c.Expected);
    }
    std::vector<size_t> everyByte;
    for (size_t at = 1; at < c.Bytes.size(); ++at) everyByte.push_back(at);
    EXPECT_EQ(LinesCutAt(c.Bytes, everyByte), c.Expected) << "byte by byte";
  }
}

TEST(LineCutterTest, StopsReadingAtTheEndOfData) {
  TLineCutter cutter;
  TLines lines;
  const auto add = [&](const std::string& line) { lines.push_back(line); };
  EXPECT_TRUE(cutter.Feed("a\r\nb", add));
  EXPECT_FALSE(
      cutter.Feed("c\x1a"
                  "d\r\n",
                  add));
  // The "b" kept from the first Feed is joined with "c" and handed over at byte 26, without
  // Finish; the "d" after it is dropped.
  EXPECT_EQ(lines, (TLines{"a", "bc"}));
}

}  // namespace
