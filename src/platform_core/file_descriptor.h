// An owned file descriptor: closed when the guard goes, also when an error is thrown.
#pragma once

#include <sys/types.h>

#include <cstddef>

class TFileDescriptor {
 public:
  TFileDescriptor() = default;
  explicit TFileDescriptor(int fd) : Fd(fd) {}
  ~TFileDescriptor() { Close(); }
  TFileDescriptor(TFileDescriptor&& other) noexcept : Fd(other.Fd) { other.Fd = -1; }
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  // The descriptor, or -1 when none is held.
  int Get() const { return Fd; }
  explicit operator bool() const { return Fd >= 0; }
  // Closes the descriptor now: 0, or the errno of a failed close.
  int Close();
  // read() of at most `count` bytes, again when a signal interrupts it: the bytes read, 0 at
  // the end, or -1 with errno set.
  ssize_t Read(void* to, size_t count) const;

 private:
  int Fd = -1;
};
