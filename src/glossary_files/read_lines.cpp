#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include "glossary_files/glossary_files.h"
#include "glossary_files/line_cutter.h"
#include "platform/in_out_error.h"

namespace {

// Big enough that a section file of a million entries takes few system calls, small enough to
// stay in the cache while it is cut into lines.
constexpr size_t kChunkBytes = size_t{1} << 18;
size_t ChunkBytes = kChunkBytes;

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

// Opens `path` for reading and gives its size (0 when not a regular file). A folder opens on
// Linux without complaint, so it is refused here, before anything has been changed.
int OpenForReading(const std::string& path, off_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Raise(errno, path);
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  if (err != 0) {
    ::close(fd);
    Raise(err, path);
  }
  size = S_ISREG(st.st_mode) ? st.st_size : 0;
  return fd;
}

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

void ReadLines(TTLarray& sections, const std::string& path, int index) {
  off_t size = 0;
  TFileHandle file(OpenForReading(path, size));
  if (index < 0)
    sections.clear();
  else
    sections[static_cast<size_t>(index)].Items.clear();

  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(ChunkBytes);
  const auto add = [&](const std::string& line) { AddLine(sections, line, index); };
  TLineCutter cutter;
  bool first = true;
  for (;;) {
    const ssize_t got = ::read(file.Fd, buffer.get(), ChunkBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      Raise(errno, path);  // what was appended so far stays
    }
    if (got == 0) {
      cutter.Finish(add);
      break;
    }
    if (!cutter.Feed(std::string_view(buffer.get(), static_cast<size_t>(got)), add)) break;
    if (first && index >= 0)
      ReserveItems(sections[static_cast<size_t>(index)], static_cast<size_t>(got), size);
    first = false;
  }
  if (!file.Close()) Raise(errno, path);
}

void SetReadChunkBytes(size_t bytes) { ChunkBytes = bytes == 0 ? kChunkBytes : bytes; }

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
