/*
 * Brings texts into the forms the term check compares. Prepared comes first, because the other
 * functions look at one UTF-16 unit at a time and would take a letter and its separate accent for
 * two characters. Sources and glossary terms share MatchTextOf and differ just in how a unit is
 * decoded, so the same text gives the same match text from either encoding. Targets are instead
 * cut into lower-cased words by LowerWords.
 */
#include "term_check/term_text.h"

#include <QChar>

#include <array>
#include <memory>

#include "platform_core/cp1250.h"

namespace term_text {

// Marks keep a word whole where NFC has no single character for a letter with its accent. Each
// half of a surrogate pair is judged alone, so it has to count as part of a word by itself.
bool IsWordCharBeyondAscii(char16_t c) {
  const QChar q(c);
  return q.isLetterOrNumber() || q.isMark() || q.isSurrogate();
}

bool IsBlankBeyondAscii(char16_t c) { return QChar(c).isSpace(); }

QString Prepared(const QString& text, bool escapesAreBlanks) {
  QString out = text.normalized(QString::NormalizationForm_C);
  if (!escapesAreBlanks || !out.contains(u'\\')) return out;
  QString result;
  result.reserve(out.size());
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
    if (out[i] == u'\\' && (next == u'n' || next == u'r' || next == u't')) {
      result += u' ';
      // Steps over the letter as well, so the pair becomes one space.
      ++i;
    } else {
      result += out[i];
    }
  }
  return result;
}

namespace {

template <typename Char, typename ToUnit>
std::u16string MatchTextOf(const Char* data, size_t size, ToUnit toUnit) {
  std::u16string out;
  out.reserve(size);
  bool pendingBlank = false;
  for (size_t i = 0; i < size; ++i) {
    char16_t c = toUnit(data[i]);
    if (IsBlank(c)) {
      // A blank is held back until another character follows, so trailing blanks are not written;
      // while `out` is empty, leading ones are forgotten. "  ab  c " gives "AB C".
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) out += u' ';
    pendingBlank = false;
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    out += c;
  }
  return out;
}

}  // namespace

std::u16string MatchText(const QString& text) {
  return MatchTextOf(reinterpret_cast<const char16_t*>(text.utf16()),
                     static_cast<size_t>(text.size()), [](char16_t c) { return c; });
}

std::u16string MatchTextCp1250(std::string_view text) {
  return MatchTextOf(text.data(), text.size(), [](char b) {
    return static_cast<char16_t>(cp1250::ToUnicode(static_cast<uint8_t>(b)));
  });
}

char16_t LowerCp1250(char16_t c) {
  // One table over the BMP, made once: Unicode -> code page -> its small letter -> Unicode.
  static const std::unique_ptr<std::array<char16_t, 65536>> table = [] {
    auto t = std::make_unique<std::array<char16_t, 65536>>();
    // Every unit maps to itself first, so characters outside the code page come back unchanged.
    for (size_t u = 0; u < t->size(); ++u) (*t)[u] = static_cast<char16_t>(u);
    for (int b = 0; b < 256; ++b) {
      const uint8_t lower = cp1250::ToLower(static_cast<uint8_t>(b));
      if (lower == b) continue;
      (*t)[cp1250::ToUnicode(static_cast<uint8_t>(b))] =
          static_cast<char16_t>(cp1250::ToUnicode(lower));
    }
    return t;
  }();
  return (*table)[c];
}

std::vector<std::u16string> LowerWords(std::u16string_view text) {
  std::vector<std::u16string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsWordChar(text[i])) {
      ++i;
      continue;
    }
    std::u16string word;
    for (; i < text.size() && IsWordChar(text[i]); ++i) word += LowerCp1250(text[i]);
    words.push_back(std::move(word));
  }
  return words;
}

std::u16string FromCp1250(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char b : text) out += static_cast<char16_t>(cp1250::ToUnicode(static_cast<uint8_t>(b)));
  return out;
}

}  // namespace term_text
