// The lines of a settings file as the INI rules see them: where each line ends, what kind of
// line it is, and the names and values in it. Names compare without regard to letter case
// (Windows-1250 letters included). Internal to the INI functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

enum class TEol : uint8_t { None, Lf, Cr, CrLf };
enum class TKind : uint8_t { Blank, Comment, Header, Key, Other };

struct TLine {
  std::string_view Text;  // without its line end; never holds CR or LF
  TEol Eol;
  TKind Kind;
};

// `s` without the blanks (space, tab) around it.
std::string_view Trim(std::string_view s);

// A line whose first non-blank is "[" and that holds a "]" is a header; one whose first
// non-blank is ";" a comment; one holding "=" a key; a line of blanks is blank.
TKind Classify(std::string_view text);

// The name of a header line: inside "[", up to the first "]", without blanks around it.
std::string_view HeaderName(std::string_view text);

// The name of a key line: before its first "=", without blanks around it.
std::string_view KeyName(std::string_view text);

// The value of a key line: after its first "=", without blanks around it and without one
// enclosing pair of matching quotes.
std::string_view KeyValue(std::string_view text);

// The bytes of a line end.
std::string_view EolBytes(TEol eol);

// Appends the lines of `bytes` to `out`; CR LF, LF and CR each end a line, and an unterminated
// last piece gets TEol::None.
void SplitLines(std::string_view bytes, std::vector<TLine>& out);

// A name in lower case, to compare names by.
std::string LowerName(std::string_view name);

// A hash of a name that ignores letter case.
uint32_t NameHash(std::string_view name);

// Whether two names are equal without regard to letter case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace ini
