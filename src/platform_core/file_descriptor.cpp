#include "platform_core/file_descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    Fd = std::exchange(other.Fd, -1);
  }
  return *this;
}

int TFileDescriptor::Close() {
  if (Fd < 0) return 0;
  // Linux frees the descriptor even when close reports EINTR, so it is never retried.
  const int result = ::close(std::exchange(Fd, -1));
  return result == 0 || errno == EINTR ? 0 : errno;
}

ssize_t TFileDescriptor::Read(void* to, size_t count) const {
  for (;;) {
    const ssize_t got = ::read(Fd, to, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}
