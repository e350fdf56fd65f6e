// Random section files for tests that hold two readings of the same bytes against each other:
// terms from a few pieces (case variants, prefixes of each other, Czech letters, blanks),
// repeats, repeats with other notes, blank, comment and TAB-only lines, CRs inside lines,
// CR LF and LF line ends, a byte 26, a last line without its LF, and files in UTF-8 (with or
// without the mark, or broken late) or UTF-16 besides Windows-1250.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform_core/cp1250.h"

class TRandomSection {
 public:
  explicit TRandomSection(std::mt19937& rng) : Rng(rng) {}

  // The bytes of one section file of fewer than `lines` lines.
  std::string FileBytes(size_t lines) {
    Lines.clear();
    std::string text;
    for (size_t n = Below(lines); n > 0; --n) {
      Lines.push_back(Line());
      text += Lines.back() + (Chance(50) ? "\r\n" : "\n");
    }
    if (Chance(10)) text.insert(Below(text.size() + 1), 1, '\x1A');
    if (Chance(30) && !text.empty()) text.pop_back();  // the last line without its LF
    return Encode(text);
  }

  std::vector<std::string> Terms;  // every term written (Windows-1250)

 private:
  bool Chance(int percent) { return static_cast<int>(Rng() % 100) < percent; }
  size_t Below(size_t n) { return Rng() % n; }

  std::string Term() {
    static const std::vector<std::string> kPieces = {"a",
                                                     "A",
                                                     "b",
                                                     "ab",
                                                     "Ab",
                                                     "AB",
                                                     "abc",
                                                     "ba",
                                                     "\xE8",
                                                     "\xC8",
                                                     "\xE8"
                                                     "a",
                                                     "sword",
                                                     "Sword",
                                                     "SWORD",
                                                     "sw",
                                                     "x y",
                                                     " ",
                                                     "\xE9",
                                                     "\xC9",
                                                     "\xF2",
                                                     "-",
                                                     ".",
                                                     "yy"};
    std::string term;
    for (size_t k = Below(4); k > 0; --k) term += kPieces[Below(kPieces.size())];
    Terms.push_back(term);
    return term;
  }

  // One line, without its line end.
  std::string Line() {
    static const std::vector<std::string> kOdd = {"",   "/comment\tx", "\t",     "\t\t",
                                                  "\r", "a\rb\tc\rd",  "\rsw\tx"};
    if (Chance(10)) return kOdd[Below(kOdd.size())];
    if (!Lines.empty() && Chance(25)) {
      std::string earlier = Lines[Below(Lines.size())];
      if (Chance(40)) return earlier.append("\tnote ").append(std::to_string(Below(3)));
      if (Chance(40)) return cp1250::ToLower(earlier);  // a case variant
      return earlier;
    }
    std::string line = Term();
    for (const int percent : {90, 20})
      if (Chance(percent)) line.append(1, '\t').append(Term());
    return line;
  }

  // Mostly the bytes as they are, else UTF-8 (with or without its mark, or with a late
  // Windows-1250 letter, which makes it no UTF-8 after all) or UTF-16.
  std::string Encode(const std::string& text) {
    const size_t kind = Below(10);
    if (kind < 6) return text;
    if (kind < 9) {
      std::string utf8 = kind == 6 ? "\xEF\xBB\xBF" : "";
      utf8 += cp1250::ToUtf8(text);
      if (kind == 8) utf8 += "\n\xE8\t\xE8";
      return utf8;
    }
    std::string utf16 = "\xFF\xFE";
    for (const char c : text) {
      const char32_t code = cp1250::ToUnicode(static_cast<uint8_t>(c));
      utf16 += static_cast<char>(code & 0xFF);
      utf16 += static_cast<char>(code >> 8);
    }
    return utf16;
  }

  std::mt19937& Rng;
  std::vector<std::string> Lines;  // of the file being made
};
