/*
 * Brings a UTF-8 query into the form the search box holds, each step working on the last one's
 * result.
 */
#include "cli/query_text.h"

#include "platform_core/clipboard_query.h"
#include "platform_core/cp1250.h"
#include "platform_core/text_decoder.h"

std::optional<std::string> BoxTextFromUtf8(std::string_view utf8) {
  // Cut before the check, so bytes after the zero cannot make the query fail.
  utf8 = utf8.substr(0, utf8.find('\0'));
  if (!unicode_text::IsWellFormedUtf8(utf8)) return std::nullopt;
  std::string text = cp1250::FromUtf8(utf8);
  DropTrailingLineEnds(text);
  // In place: a line of standard input may be long.
  const auto& lower = cp1250::LowerTable();
  for (char& c : text) c = static_cast<char>(lower[static_cast<uint8_t>(c)]);
  return text;
}
