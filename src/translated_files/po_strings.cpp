/*
 * Turns the quoted strings of a PO file into bytes, and those bytes into text. Escapes are
 * resolved on the raw bytes first, since an octal or hex escape may give just one byte of a longer
 * character; decoding therefore has to wait until a field's last continuation line is in. The
 * charset for it comes from the header entry, whose own bytes are searched undecoded. Failures go
 * back to the caller as a message or nullopt, and the caller adds the path and line.
 */
#include "translated_files/po_strings.h"

#include "platform_core/cp1250.h"
#include "translated_files/file_text.h"
#include "translated_files/iso8859_2.h"
#include "translated_files/read_support.h"

namespace translated::po {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Resolves the escape after the backslash at rest[i]; advances i past it. False: unknown.
bool AppendEscape(std::string_view rest, size_t& i, std::string& out) {
  // The two strings pair up by position, so a new escape goes into both at the same index.
  static constexpr std::string_view kFrom = "ntr\"\\abfv'?", kTo = "\n\t\r\"\\\a\b\f\v'?";
  const char c = rest[i];
  if (const size_t k = kFrom.find(c); k != std::string_view::npos) {
    out += kTo[k];
    ++i;
    return true;
  }
  int value = 0;
  if (c >= '0' && c <= '7') {
    // At most three digits are taken: \303 gives 3*64 + 0*8 + 3 = 195, while \777 gives 511 and is
    // refused below as more than a byte.
    for (int n = 0; n < 3 && i < rest.size() && rest[i] >= '0' && rest[i] <= '7'; ++n)
      value = value * 8 + (rest[i++] - '0');
  } else if (c == 'x' && i + 1 < rest.size() && HexValue(rest[i + 1]) >= 0) {
    // Stops once the value passes 0xFF, so a long run of digits cannot overflow the int; \x123
    // reaches 0x123 and is refused.
    for (++i; i < rest.size() && HexValue(rest[i]) >= 0 && value <= 0xFF; ++i)
      value = value * 16 + HexValue(rest[i]);
  } else {
    return false;
  }
  if (value > 0xFF) return false;
  out += static_cast<char>(value);
  return true;
}

}  // namespace

QString AppendQuoted(std::string_view rest, std::string& out) {
  size_t i = 1;
  for (;;) {
    // A plain loop: find_first_of would call memchr once for every byte.
    size_t stop = i;
    while (stop < rest.size() && rest[stop] != '"' && rest[stop] != '\\') ++stop;
    if (stop == rest.size()) return QStringLiteral("řetězec nemá uzavírací uvozovky");
    out.append(rest.substr(i, stop - i));
    i = stop + 1;
    if (rest[stop] == '"') break;
    if (i >= rest.size()) return QStringLiteral("řetězec nemá uzavírací uvozovky");
    // Taken before the call, which may move i even when it fails.
    const char escape = rest[i];
    if (!AppendEscape(rest, i, out))
      return QStringLiteral("neznámá sekvence \\%1 v řetězci").arg(QChar(escape));
  }
  if (rest.substr(i).find_first_not_of(" \t") != std::string_view::npos)
    return QStringLiteral("za řetězcem následuje další text");
  return {};
}

std::optional<TCharset> HeaderCharset(std::string_view header, std::string& named) {
  named.clear();
  for (size_t start = 0; start < header.size();) {
    size_t end = header.find('\n', start);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view line = header.substr(start, end - start);
    start = end + 1;
    if (line.size() < 13 || !SameName(line.substr(0, 13), "content-type:")) continue;
    for (size_t at = 0; at + 8 <= line.size(); ++at) {
      if (!SameName(line.substr(at, 8), "charset=")) continue;
      const std::string_view value = line.substr(at + 8);
      // "charset=ISO-8859-2; x" gives ISO-8859-2; with no delimiter the rest of the line is taken.
      named = std::string(value.substr(0, value.find_first_of(" \t;\r")));
      break;
    }
  }
  if (named.empty() || named == "CHARSET" || SameName(named, "utf-8") || SameName(named, "utf8"))
    return TCharset::Utf8;
  if (SameName(named, "ascii") || SameName(named, "us-ascii")) return TCharset::Ascii;
  for (const char* name : {"iso-8859-2", "iso8859-2", "iso_8859-2", "latin2"})
    if (SameName(named, name)) return TCharset::Iso88592;
  for (const char* name : {"cp1250", "windows-1250"})
    if (SameName(named, name)) return TCharset::Cp1250;
  return std::nullopt;
}

std::optional<QString> Decode(std::string_view bytes, TCharset charset) {
  switch (charset) {
    case TCharset::Ascii:
      // The cast matters where char is signed: byte 0xC3 would be negative there and pass as below
      // 0x80.
      for (const char c : bytes)
        if (static_cast<uint8_t>(c) >= 0x80) return std::nullopt;
      return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    case TCharset::Iso88592:
      return iso8859_2::ToQString(bytes);
    case TCharset::Cp1250: {
      QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
      QChar* out = text.data();
      for (const char c : bytes)
        *out++ = QChar(static_cast<char16_t>(cp1250::ToUnicode(static_cast<uint8_t>(c))));
      return text;
    }
    case TCharset::Utf8:
      break;
  }
  // Checked first because QString::fromUtf8 replaces malformed bytes with U+FFFD instead of
  // failing.
  if (FirstBadUtf8(bytes) != std::string_view::npos) return std::nullopt;
  return Utf8Text(bytes);
}

}  // namespace translated::po
