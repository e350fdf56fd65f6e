// What the readers of a section file share: an open descriptor that closes itself, and the
// errors they raise, so that every reader refuses a file with the same code and text.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>

#include "glossary_files/glossary_files.h"
#include "platform_core/in_out_error.h"

namespace glossary_detail {

[[noreturn]] inline void Raise(int err, const std::string& path) {
  throw EInOutError(IoCodeFromErrno(err, path));
}

[[noreturn]] inline void RaiseTooLarge(const std::string& path) {
  throw ESectionTooLarge("Soubor s překlady je příliš velký (nejvýše 4 GiB): " + path);
}

// Owns an open descriptor, so that an error thrown while reading still closes the file.
class TFileHandle {
 public:
  explicit TFileHandle(int fd) : Fd(fd) {}
  ~TFileHandle() {
    if (Fd >= 0) ::close(Fd);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  // Closes the file now; false (errno set) when the close reports an error.
  bool Close() {
    const int fd = Fd;
    Fd = -1;
    return ::close(fd) == 0 || errno == EINTR;  // after EINTR Linux has closed it anyway
  }

  int Fd;
};

}  // namespace glossary_detail
