// What another program reads from a pipe while our event loop writes into it: the test side of
// a paste from the Wayland clipboard.
#pragma once

#include <QElapsedTimer>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

// Reads `fd` to its end while the event loop runs, then closes it; none after 5 s or on an
// error.
inline std::optional<std::string> ReadPasted(int fd) {
  if (fd < 0) return std::nullopt;
  fcntl(fd, F_SETFL, O_NONBLOCK);
  std::string bytes;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 5000) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      close(fd);
      return bytes;
    } else if (errno == EAGAIN) {
      QTest::qWait(2);
    } else {
      break;
    }
  }
  close(fd);
  return std::nullopt;
}
