// The settings save over whatever file it finds, and where the file stands: a plain file, a
// read-only one, one in a folder that lets no temporary file be made (rewritten in place, and
// that rewrite failing), and a symbolic link. Each must give the plain file's bytes or refuse
// and keep the old ones, and leave nothing beside the file; saves again settle.
// Values and section Names come from the input with line ends, brackets and "=" in them: the
// stored query reads back cut at its first line end and no value injects a line.
//
// The input: a byte whose low three bits pick the target (modulo 5) and whose high bits give
// the number of section Names (0-7) and the Options' state, then NUL-separated pieces: the
// query, the Names, and the old file's bytes.
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "platform_core/atomic_file.h"
#include "platform_core/cp1250.h"
#include "platform_core/ini_file.h"
#include "settings_file/settings_file.h"

namespace {

enum class TTarget { Plain, ReadOnly, InPlace, InPlaceFails, Link };

const std::string& Folder() {
  static const std::string folder = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/trelvana_settings_fuzz.XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    // The read-only case runs with another file-system user when we are root.
    FUZZ_CHECK(chmod(pattern.c_str(), 0777) == 0);
    FUZZ_CHECK(mkdir((pattern + "/elsewhere").c_str(), 0777) == 0);
    FUZZ_CHECK(chmod((pattern + "/elsewhere").c_str(), 0777) == 0);
    return pattern + "/";
  }();
  return folder;
}

std::optional<std::string> Read(const std::string& path) {
  const TFileBytes file = ReadWholeFile(path);
  if (file.Error != 0) return std::nullopt;
  return file.Bytes;
}

void Write(const std::string& path, std::string_view bytes) {
  unlink(path.c_str());
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// Saves; false when the save raised the INI error.
bool Save(const std::string& path, const TStoredSettings& settings) {
  try {
    SaveSettings(path, settings);
    return true;
  } catch (const EIniFileException&) {
    return false;
  }
}

// A value as the INI rules read it back: blanks cut, one pair of quotes dropped, 2047 bytes.
std::string AsRead(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return std::string(value.substr(0, kIniStringBuffer - 1));
}

void RemoveAll() {
  for (const std::string& name : FolderNames(Folder()))
    if (name != "elsewhere") unlink((Folder() + name).c_str());
  for (const std::string& name : FolderNames(Folder() + "elsewhere"))
    unlink((Folder() + "elsewhere/" + name).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto target = static_cast<TTarget>((data[0] & 7) % 5);
  const size_t names = (data[0] >> 3) & 7;
  const bool options = data[0] & 0x40;
  std::vector<std::string> pieces;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (pieces.size() < names + 1) {
    const size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) return 0;
    pieces.emplace_back(rest.substr(0, nul));
    rest.remove_prefix(nul + 1);
  }
  const std::string old(rest);

  TStoredSettings settings;
  settings.SearchWhat1 = options;
  settings.ClipConn2 = !options;
  settings.SearchedWord = pieces[0];
  for (size_t i = 1; i < pieces.size(); ++i) settings.Sections.push_back({pieces[i], i % 2 == 0});

  // The plain file's save is the reference.
  const std::string plain = Folder() + "plain.ini";
  Write(plain, old);
  FUZZ_CHECK(Save(plain, settings));
  const std::string saved = Read(plain).value();
  // Saves again settle: each one may take up one more of the old file's sections of the same
  // name (the first one is used), but none may grow the file for ever.
  std::string again = saved;
  const size_t settle = std::count(old.begin(), old.end(), '[') + 2;
  for (size_t i = 0;; ++i) {
    FUZZ_CHECK(i <= settle);
    FUZZ_CHECK(Save(plain, settings));
    std::string next = Read(plain).value();
    if (next == again) break;
    again = std::move(next);
  }
  const std::string query = pieces[0].substr(0, pieces[0].find_first_of("\r\n"));
  FUZZ_CHECK_BYTES(ReadStoredQuery(plain), AsRead(query));
  // A section of either name would take the key's place.
  bool taken = false;
  for (const TSectionCheck& section : settings.Sections) {
    const std::string name = cp1250::ToLower(section.Name);
    taken = taken || name == "origsearch" || name == "copytoclipboard";
  }
  if (!taken) {
    const TIniFile ini(plain);
    FUZZ_CHECK(ini.ReadBool("Options", "OrigSearch", !options) == options);
    FUZZ_CHECK(ini.ReadBool("Options", "CopyToClipboard", options) == !options);
  }

  const std::string path = Folder() + "trelvana.ini";
  const std::string other = Folder() + "elsewhere/trelvana.ini";
  const std::string& file = target == TTarget::Link ? other : path;
  Write(file, old);
  if (target == TTarget::Link) FUZZ_CHECK(symlink(other.c_str(), path.c_str()) == 0);
  std::set<std::string> expected = FolderNames(Folder());
  bool saves = true;
  switch (target) {
    case TTarget::ReadOnly: {
      FUZZ_CHECK(chmod(path.c_str(), 0444) == 0);
      // Root ignores permissions: the save runs as nobody's file-system user then.
      const bool root = geteuid() == 0;
      if (root) setfsuid(65534);
      saves = Save(path, settings);
      if (root) setfsuid(0);
      FUZZ_CHECK(!saves);
      break;
    }
    case TTarget::InPlace:
    case TTarget::InPlaceFails:
      SetAtomicFileFaultHook([target](TAtomicStep step) {
        return step == TAtomicStep::CreateTemp ||
               (target == TTarget::InPlaceFails && step == TAtomicStep::InPlace);
      });
      saves = Save(path, settings);
      SetAtomicFileFaultHook(nullptr);
      FUZZ_CHECK(saves == (target == TTarget::InPlace));
      break;
    default:
      FUZZ_CHECK(Save(path, settings));
  }
  FUZZ_CHECK_BYTES(Read(file).value(), saves ? saved : old);
  FUZZ_CHECK(FolderNames(Folder()) == expected);
  if (target == TTarget::Link) {
    struct stat st {};
    FUZZ_CHECK(lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    FUZZ_CHECK(FolderNames(Folder() + "elsewhere") == std::set<std::string>{"trelvana.ini"});
  }
  RemoveAll();
  return 0;
}
