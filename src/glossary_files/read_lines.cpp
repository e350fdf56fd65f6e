#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "glossary_files/glossary_files.h"
#include "glossary_files/line_cutter.h"
#include "glossary_files/open_text_file.h"
#include "platform/in_out_error.h"
#include "platform/text_decoder.h"

namespace {

// Big enough that a section file of a million entries takes few system calls, small enough to
// stay in the cache while it is cut into lines.
constexpr size_t kChunkBytes = size_t{1} << 18;

[[noreturn]] void Raise(int err, const std::string& path) {
  throw EInOutError(IoCodeFromErrno(err, path));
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

// Room for the entries of a whole file, guessed from the entries that its first chunk made (and
// the line it ended in), so that a big section is not copied again and again as it grows.
// Counting entries rather than line ends keeps a file of blank or comment lines from reserving
// many times its size.
void ReserveItems(TTLlist& section, size_t firstChunkBytes, off_t fileSize) {
  const size_t size = static_cast<size_t>(fileSize);
  const size_t made = section.Items.size();
  if (made == 0 || size <= firstChunkBytes) return;
  // Every entry's line takes at least two bytes with its line end.
  section.Items.reserve(std::min(
      size / 2 + 1, static_cast<size_t>(static_cast<double>(made + 1) * static_cast<double>(size) /
                                        static_cast<double>(firstChunkBytes))));
}

}  // namespace

size_t ReadLines(TTLarray& sections, const std::string& path, int index) {
  off_t size = 0;
  TFileHandle file(OpenTextFile(path, size));
  if (index < 0)
    sections.clear();
  else
    sections[static_cast<size_t>(index)].Items.clear();

  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kChunkBytes);
  const auto add = [&](const std::string& line) { AddLine(sections, line, index); };
  TLineCutter cutter;
  TTextDecoder decoder;  // UTF-8 and UTF-16 files become Windows-1250 here
  bool first = true;
  for (;;) {
    const ssize_t got = ::read(file.Fd, buffer.get(), kChunkBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      Raise(errno, path);  // what was appended so far stays
    }
    if (got == 0) {
      const std::string_view rest = decoder.Finish();
      if (rest.empty() || cutter.Feed(rest, add)) cutter.Finish(add);
      break;
    }
    const std::string_view text =
        decoder.Feed(std::string_view(buffer.get(), static_cast<size_t>(got)));
    if (!text.empty() && !cutter.Feed(text, add)) break;
    if (first && index >= 0)
      ReserveItems(sections[static_cast<size_t>(index)], static_cast<size_t>(got), size);
    first = false;
  }
  if (!file.Close()) Raise(errno, path);
  return decoder.Replaced();
}

void AddLine(TTLarray& sections, const std::string& line, int index) {
  // Reused from line to line; the fields are moved into the record, so each string is
  // allocated once, where it stays.
  thread_local TStringArray fields;
  if (index < 0) {
    fields.resize(4);
    SplitFields(line, fields, '\t');
    if (fields[2].empty()) return;
    sections.push_back(TTLlist{std::move(fields[0]),
                               std::move(fields[1]),
                               std::move(fields[2]),
                               std::move(fields[3]),
                               {}});
  } else {
    fields.resize(3);
    SplitFields(line, fields, '\t');
    TTLlist& section = sections[static_cast<size_t>(index)];
    section.Items.push_back(
        TTLitem{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]), section.Name});
  }
}
