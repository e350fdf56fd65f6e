// The run-time library's input/output error: an error code and the text for it.
#pragma once

#include <stdexcept>
#include <string>

// The text of an input/output error code ("File not found" for 2, "I/O error 7" for 7).
std::string IoErrorText(int code);

class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int code) : std::runtime_error(IoErrorText(code)), ErrorCode(code) {}
  int ErrorCode;
};

// The code of every system error that has no code of its own below; its text is the generic
// "I/O error 1117".
inline constexpr int kOtherIoError = 1117;

// The error code for a failed call on `path` (open, read, write, rename, ...) with the given
// errno: a missing file 2, a missing folder on the way 3, too many open files 4, no access 5, a
// full disk 101, and kOtherIoError for every other errno, so that none reads as a condition
// that it is not.
int IoCodeFromErrno(int err, const std::string& path);
