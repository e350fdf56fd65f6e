// Buffered output to a file descriptor (or to memory, for tests) that tells a reader that went
// away (a closed pipe: end quietly) from a real write error.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

class TOutput {
 public:
  // Writes to `fd`; -1 collects the text in memory instead.
  explicit TOutput(int fd = -1) : Fd(fd) {}
  ~TOutput() { Flush(); }
  TOutput(const TOutput&) = delete;
  TOutput& operator=(const TOutput&) = delete;

  // Appends; writes out when the buffer is full. Nothing more is written after a failure.
  void Put(std::string_view text) {
    if (Failed()) return;
    Buffer.append(text);
    if (Fd >= 0 && Buffer.size() >= kFlushBytes) Flush();
  }
  // Appends Windows-1250 text as UTF-8.
  void PutCp1250(std::string_view text);
  // Writes out what is buffered; false after a failure.
  bool Flush();

  // The reader has gone (EPIPE).
  bool Closed() const { return Error == EPIPE; }
  // An errno other than EPIPE, or 0.
  int WriteError() const { return Closed() ? 0 : Error; }
  bool Failed() const { return Error != 0; }
  // Writes to a terminal (never when collecting in memory).
  bool Terminal() const;
  // What was put, when collecting in memory.
  const std::string& Text() const { return Buffer; }

 private:
  static constexpr size_t kFlushBytes = size_t{1} << 16;

  int Fd;
  int Error = 0;
  std::string Buffer;
};
