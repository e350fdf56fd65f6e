// A query given on the command line or on a line of standard input becomes the search box's
// text as a clipboard text does: it ends at its first zero byte (an 8-bit clipboard text does),
// goes into Windows-1250 ("?" for a character the code page lacks), loses its line ends at the
// end, and is put in small letters as the box keeps it. Typed keys alone lose their accents.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The box's text (Windows-1250) for `utf8`; none when the text is not well-formed UTF-8.
std::optional<std::string> BoxTextFromUtf8(std::string_view utf8);
