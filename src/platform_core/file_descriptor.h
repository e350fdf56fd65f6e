// An owned file descriptor: closed when the guard goes, also when an error is thrown.
#pragma once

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

 private:
  int Fd = -1;
};
