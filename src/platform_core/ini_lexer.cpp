/*
 * Splits settings text into lines and reads each line's kind, name and value without copying it.
 * SplitLines cuts at the line ends and has Classify label each piece; HeaderName, KeyName and
 * KeyValue then expect a line of the matching kind. The results are views, so the caller's bytes
 * must outlive them. NameHash and SameName fold case through one table, so names that compare
 * equal also hash equal.
 */
#include "platform_core/ini_lexer.h"

#include "platform_core/cp1250.h"

namespace ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view Trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The order of the tests decides mixed lines: "[a]=1" is a header, ";a=1" a comment, and "[a=1" a
// key because it has no "]".
TKind Classify(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size()) return TKind::Blank;
  // A "[" without "]" opens no section, as the Windows functions read it.
  if (text[i] == '[' && text.find(']', i + 1) != std::string_view::npos) return TKind::Header;
  if (text[i] == ';') return TKind::Comment;
  return text.find('=', i) == std::string_view::npos ? TKind::Other : TKind::Key;
}

std::string_view HeaderName(std::string_view text) {
  const size_t open = text.find('[');
  const size_t close = text.find(']', open + 1);
  // For " [ Main ] x", open is 1 and close is 8, so the six characters between them are trimmed to
  // "Main".
  return Trim(text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1));
}

std::string_view KeyName(std::string_view text) { return Trim(text.substr(0, text.find('='))); }

std::string_view KeyValue(std::string_view text) {
  std::string_view v = Trim(text.substr(text.find('=') + 1));
  // The size test keeps a lone quote from matching itself. Trimming came first, so blanks inside
  // the quotes survive.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

std::string_view EolBytes(TEol eol) {
  switch (eol) {
    case TEol::Lf:
      return "\n";
    case TEol::Cr:
      return "\r";
    case TEol::CrLf:
      return "\r\n";
    case TEol::None:
      break;
  }
  return "";
}

void SplitLines(std::string_view bytes, std::vector<TLine>& out) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  // Bytes that finish with a line end give no extra empty line, and empty input gives none.
  while (p < end) {
    const char* q = p;
    while (q < end && *q != '\n' && *q != '\r') ++q;
    const std::string_view text(p, static_cast<size_t>(q - p));
    TEol eol = TEol::None;
    if (q < end) {
      if (*q == '\n') {
        eol = TEol::Lf;
        ++q;
      } else if (q + 1 < end && q[1] == '\n') {
        eol = TEol::CrLf;
        q += 2;
      } else {
        eol = TEol::Cr;
        ++q;
      }
    }
    out.push_back({text, eol, Classify(text)});
    p = q;
  }
}

std::string LowerName(std::string_view name) { return cp1250::ToLower(name); }

uint32_t NameHash(std::string_view name) {
  const auto& lower = cp1250::LowerTable();
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ lower[static_cast<uint8_t>(c)]) * 16777619u;
  return h;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& lower = cp1250::LowerTable();
  for (size_t i = 0; i < a.size(); ++i)
    if (lower[static_cast<uint8_t>(a[i])] != lower[static_cast<uint8_t>(b[i])]) return false;
  return true;
}

}  // namespace ini
