// What the program entry does with its arguments before anything else starts: print the help
// or the version, refuse a bad command line, or run a lookup without a window; or nothing,
// and the window starts. Needs no display and makes no Qt application.
#pragma once

#include <optional>

// The exit status when the command line is handled here; none when the window is to start.
std::optional<int> RunCommandLine(int argc, const char* const* argv);
