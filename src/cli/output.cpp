#include "cli/output.h"

#include <unistd.h>

#include <cerrno>

#include "platform_core/cp1250.h"

void TOutput::PutCp1250(std::string_view text) {
  if (Failed()) return;
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      Buffer.push_back(c);
      continue;
    }
    const char32_t code = cp1250::ToUnicode(byte);
    // Every Windows-1250 character lies below U+10000: two or three UTF-8 bytes.
    if (code < 0x800) {
      Buffer.push_back(static_cast<char>(0xC0 | (code >> 6)));
    } else {
      Buffer.push_back(static_cast<char>(0xE0 | (code >> 12)));
      Buffer.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    }
    Buffer.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  if (Fd >= 0 && Buffer.size() >= kFlushBytes) Flush();
}

bool TOutput::Flush() {
  if (Fd < 0 || Failed()) return !Failed();
  size_t done = 0;
  while (done < Buffer.size()) {
    const ssize_t put = write(Fd, Buffer.data() + done, Buffer.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      Error = errno;
      break;
    }
    done += static_cast<size_t>(put);
  }
  Buffer.clear();
  return !Failed();
}
