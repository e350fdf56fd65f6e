#include "glossary_files/open_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform_core/in_out_error.h"

namespace {

// "File access denied", as for a folder.
constexpr int kNotAFile = 5;

}  // namespace

int OpenTextFile(const std::string& path, off_t& size) {
  // Looked at before the open, so that a device is never opened; what fails here fails again
  // at the open with its own error.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw EInOutError(kNotAFile);

  // Without blocking, in case the entry was swapped for a FIFO in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw EInOutError(IoCodeFromErrno(errno, path));
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = IoCodeFromErrno(errno, path);
  } else if (!S_ISREG(st.st_mode)) {
    err = kNotAFile;
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
      err = IoCodeFromErrno(errno, path);
  }
  if (err != 0) {
    ::close(fd);
    throw EInOutError(err);
  }
  size = st.st_size;
  return fd;
}
