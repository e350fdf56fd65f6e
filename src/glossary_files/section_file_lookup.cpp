// Finding a section's file as Windows would. Lists are often made on Windows, where names
// ignore letter case and trailing blanks and dots, and are Windows-1250 bytes while Linux names
// are UTF-8 (or, on a share mounted without conversion, the same Windows-1250 bytes). The
// exact path comes first and costs one stat; only when it is missing is each name on the way
// looked up in its folder.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "glossary_files/glossary_files.h"
#include "platform_core/cp1250.h"
#include "platform_core/text_decoder.h"

namespace {

// Whether nothing stands at `path` (as opposed to something we may not look at).
bool Missing(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A name with the letter case of the Windows-1250 letters folded; a name that is not UTF-8 is
// taken as Windows-1250 bytes. Characters outside the code page keep their case.
std::u32string Folded(std::string_view name) {
  std::u32string codes;
  if (unicode_text::IsWellFormedUtf8(name)) {
    codes = unicode_text::CodePoints(name);
    for (char32_t& c : codes) {
      const uint8_t byte = cp1250::FromUnicode(c);
      if (byte != '?') c = cp1250::ToUnicode(cp1250::ToLower(byte));
    }
  } else {
    for (char ch : name)
      codes.push_back(cp1250::ToUnicode(cp1250::ToLower(static_cast<uint8_t>(ch))));
  }
  return codes;
}

// A name without its trailing blanks and dots, which Windows ignores; unchanged when nothing
// else would be left.
std::string_view WithoutTrailing(std::string_view name) {
  const size_t last = name.find_last_not_of(" .");
  return last == std::string_view::npos ? name : name.substr(0, last + 1);
}

// The entry of `folder` that the name `raw` (Windows-1250 bytes) stands for: the name
// converted to UTF-8 or unchanged when one exists as it is, otherwise the entry that equals it
// but for letter case and trailing blanks and dots, the one of the same case first, then the
// first in byte order. The converted name when there is none.
std::string MatchEntry(const std::string& folder, const std::string& raw) {
  std::string converted = cp1250::ToUtf8(raw);
  if (Exists(folder + converted)) return converted;
  if (raw != converted && Exists(folder + raw)) return raw;

  const std::string_view wanted = WithoutTrailing(converted);
  const std::string_view wantedRaw = WithoutTrailing(raw);
  const std::u32string key = Folded(wanted);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return converted;
  std::string best;
  bool bestSameCase = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || Folded(name) != key) continue;
    const bool sameCase = name == wanted || name == wantedRaw;
    if (best.empty() || (sameCase && !bestSameCase) || (sameCase == bestSameCase && name < best)) {
      best = name;
      bestSameCase = sameCase;
    }
  }
  ::closedir(dir);
  return best.empty() ? converted : best;
}

}  // namespace

std::string SectionFilePath(const std::string& textsFolder, const std::string& fileName) {
  std::string raw = fileName;
  std::replace(raw.begin(), raw.end(), '\\', '/');
  std::string exact = textsFolder + cp1250::ToUtf8(raw);
  if (!Missing(exact)) return exact;

  // Name by name from the Texts folder, which itself is taken as it is. Empty names, "." and
  // ".." stay as they are, so that such paths are joined as before.
  std::string path = textsFolder;
  size_t begin = 0;
  for (;;) {
    const size_t slash = raw.find('/', begin);
    const std::string name = raw.substr(begin, slash - begin);
    path += name.empty() || name == "." || name == ".." ? name : MatchEntry(path, name);
    if (slash == std::string::npos) break;
    path += '/';
    begin = slash + 1;
  }
  return path;
}
