/*
 * Gathers text in one buffer and hands it to the descriptor in large writes. The first write error
 * is kept, and every later put or flush then does nothing.
 */
#include "cli/output.h"

#include <unistd.h>

#include <cerrno>

#include "platform_core/cp1250.h"

void TOutput::PutCp1250(std::string_view text) {
  if (Failed()) return;
  // Terms are mostly ASCII: copy its runs whole, convert only the bytes above 127.
  size_t at = 0;
  while (at < text.size()) {
    size_t run = at;
    while (run < text.size() && static_cast<uint8_t>(text[run]) < 0x80) ++run;
    Buffer.append(text.data() + at, run - at);
    if (run == text.size()) break;
    // The euro sign, byte 0x80, is U+20AC and becomes E2 82 AC; a code below 0x800, such as
    // U+010D, becomes two bytes, C4 8D.
    const char32_t code = cp1250::ToUnicode(static_cast<uint8_t>(text[run]));
    // Every Windows-1250 character lies below U+10000: two or three UTF-8 bytes.
    char bytes[3];
    size_t length = 0;
    if (code < 0x800) {
      bytes[length++] = static_cast<char>(0xC0 | (code >> 6));
    } else {
      bytes[length++] = static_cast<char>(0xE0 | (code >> 12));
      bytes[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    bytes[length++] = static_cast<char>(0x80 | (code & 0x3F));
    Buffer.append(bytes, length);
    at = run + 1;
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
  // Emptied after a failure too: the unwritten rest is dropped, and the destructor's Flush returns
  // at once.
  Buffer.clear();
  return !Failed();
}

bool TOutput::Terminal() const { return Fd >= 0 && isatty(Fd) == 1; }
