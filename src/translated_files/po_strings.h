// The pieces of a PO file below its entries: quoted strings with their C escapes, and the
// charset its header names.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace translated::po {

enum class TCharset { Utf8, Ascii, Iso88592, Cp1250 };

// Appends to `out` the bytes of the quoted string at the start of `rest` (which starts with
// '"' and runs to the line's end), escapes resolved; only blanks may follow its closing quote.
// Gives the error's text, or an empty string when the string is sound.
QString AppendQuoted(std::string_view rest, std::string& out);

// The charset that the header entry's text names in its Content-Type; UTF-8 where it names
// none (or the template's "CHARSET"); nullopt, with `named` set, for a charset not read here.
std::optional<TCharset> HeaderCharset(std::string_view header, std::string& named);

// `bytes` in `charset`; nullopt when they are not text in it.
std::optional<QString> Decode(std::string_view bytes, TCharset charset);

}  // namespace translated::po
