/*
 * Ends a message with a full stop unless its last byte is "." or lower.
 */
#include "platform_core/error_text.h"

std::string ErrorBoxText(std::string_view text) {
  std::string out(text);
  // Without the unsigned cast, a signed char would make bytes from 0x80 negative and deny them the
  // stop.
  if (!out.empty() && static_cast<unsigned char>(out.back()) > '.') out += '.';
  return out;
}
