/*
 * Trims trailing CR and LF; a text of nothing else becomes empty.
 */
#include "platform_core/clipboard_query.h"

void DropTrailingLineEnds(std::string& text) {
  const size_t keep = text.find_last_not_of("\r\n");
  text.resize(keep == std::string::npos ? 0 : keep + 1);
}
