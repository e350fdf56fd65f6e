// The text rules of the term check: which characters make words and blanks, the match text
// of a source (blank runs as one space, a to z in capitals) and the words of a target (small
// letters as Windows-1250 has them), both after NFC.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace term_text {

bool IsWordCharBeyondAscii(char16_t c);
bool IsBlankBeyondAscii(char16_t c);

// A letter or digit (combining marks and characters beyond the BMP count as letters).
inline bool IsWordChar(char16_t c) {
  if (c < 128)
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
  return IsWordCharBeyondAscii(c);
}
// A space, TAB, no-break space, line break or another Unicode space.
inline bool IsBlank(char16_t c) {
  if (c < 128) return c == u' ' || (c >= u'\t' && c <= u'\r');
  return IsBlankBeyondAscii(c);
}

// `text` after NFC; with `escapesAreBlanks` the two characters \n, \r and \t become a space.
QString Prepared(const QString& text, bool escapesAreBlanks);

// A text as terms are matched in it: blank runs as one space, leading and trailing blanks
// dropped, a to z upper-cased, nothing else changed. `text` must already be prepared.
std::u16string MatchText(const QString& text);
// The same for a glossary term in Windows-1250 (which holds no decomposed letters).
std::u16string MatchTextCp1250(std::string_view text);

// `c` in small letters wherever Windows-1250 has the small form ('Č' to 'č'); else unchanged.
char16_t LowerCp1250(char16_t c);

// The words (maximal runs of word characters) of `text`, each lower-cased by LowerCp1250.
std::vector<std::u16string> LowerWords(std::u16string_view text);

// UTF-16 of Windows-1250 bytes.
std::u16string FromCp1250(std::string_view text);

}  // namespace term_text
