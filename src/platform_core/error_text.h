// The text that the application's error box shows for an error.
#pragma once

#include <string>
#include <string_view>

// The error's text, followed by a full stop when its last character's code is above that of
// "." (46). Works on Windows-1250 and UTF-8 text alike: every byte of a non-ASCII character
// is above 46.
std::string ErrorBoxText(std::string_view text);
