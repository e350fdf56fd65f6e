#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "glossary_files/glossary_files.h"
#include "platform/cp1250.h"
#include "platform/in_out_error.h"
#include "platform/text_decoder.h"

namespace {

// "*.txt" as Windows matches it: any name ending in ".txt", whatever the letter case.
bool MatchesTxt(std::string_view name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  for (size_t k = 0; k < 3; ++k) {
    const char c = name[name.size() - 3 + k];
    if ((c | 0x20) != "txt"[k]) return false;
  }
  return true;
}

// The matching entries of `dir` of every kind, in listing order; false when it can't be listed.
bool ListTxtEntries(const std::string& dir, std::vector<std::string>& names) {
  DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!folder) return false;
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (MatchesTxt(entry->d_name)) names.emplace_back(entry->d_name);
    errno = 0;
  }
  const bool ok = errno == 0;
  ::closedir(folder);
  return ok;
}

// Removes the unfinished temporary file (closing it first when `fd` is open) and raises the
// error for the list.
[[noreturn]] void Abandon(int fd, const std::string& temp, int err, const std::string& path) {
  if (fd >= 0) ::close(fd);
  ::unlink(temp.c_str());
  throw EInOutError(IoCodeFromErrno(err, path));
}

// Writes `text` to `path` through a temporary file beside it and a rename, so that a failed
// write never leaves a half-written list for the next start to read.
void WriteWhole(const std::string& dir, const std::string& path, std::string_view text) {
  const std::string temp = dir + ".Files.list." + std::to_string(::getpid()) + ".tmp";
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  int fd = ::open(temp.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)  // left by a crashed run
    fd = ::open(temp.c_str(), flags, 0666);
  if (fd < 0) throw EInOutError(IoCodeFromErrno(errno, path));

  for (size_t done = 0; done < text.size();) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      Abandon(fd, temp, errno, path);
    }
    done += static_cast<size_t>(wrote);
  }
  if (::fsync(fd) != 0) Abandon(fd, temp, errno, path);
  if (::close(fd) != 0 && errno != EINTR) Abandon(-1, temp, errno, path);
  if (::rename(temp.c_str(), path.c_str()) != 0) Abandon(-1, temp, errno, path);
}

}  // namespace

bool CreateFilesList(const std::string& dir) {
  std::vector<std::string> names;
  if (!ListTxtEntries(dir, names) || names.empty()) return false;

  std::string text;
  for (const std::string& listed : names) {
    // The list is Windows-1250, like every data file; Linux names are UTF-8, except on a share
    // mounted without conversion, whose names are written as they are, to be opened as they are.
    const std::string name =
        unicode_text::IsWellFormedUtf8(listed) ? cp1250::FromUtf8(listed) : listed;
    const std::string_view base = std::string_view(name).substr(0, name.rfind('.'));
    text.append(base).append(1, '\t').append(base).append(1, '\t').append(name).append("\r\n");
  }
  WriteWhole(dir, dir + "Files.list", text);
  return true;
}
