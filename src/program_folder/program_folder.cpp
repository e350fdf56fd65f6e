#include "program_folder/program_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "settings_file/settings_file.h"

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// `path` without its trailing slashes (the root stays "/").
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// XDG base folders must be absolute; any other value counts as unset.
std::string XdgBase(const std::string& value, const std::string& home, const char* fallback) {
  if (!value.empty() && value.front() == '/') return WithoutTrailingSlash(value);
  if (!home.empty() && home.front() == '/') return WithoutTrailingSlash(home) + fallback;
  return {};
}

// Creates `path` and its missing parents with `mode`; 0, or the errno of the step that failed.
int MakeFolders(const std::string& path, mode_t mode) {
  for (size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != '/') continue;
    const std::string prefix = path.substr(0, end);
    if (mkdir(prefix.c_str(), mode) == 0) continue;
    const int error = errno;
    if (error != EEXIST) return error;
    if (!IsFolder(prefix)) return ENOTDIR;
  }
  return 0;
}

// A folder that exists and that this user can create files in; 0, or the errno.
int UsableFolder(const std::string& path, mode_t mode) {
  if (const int error = MakeFolders(path, mode)) return error;
  return access(path.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

std::string Quoted(const std::string& path) { return "\n" + path + "\n"; }

TFolderNotice Failure(const char* what, const std::string& path, int error, const char* then) {
  return {true, std::string(what) + Quoted(path) + "(" + FolderErrorReason(error) + "). " + then};
}

const char kProgramEnds[] = "Program se nyní ukončí.";
const char kFilesList[] = "Files.list";

// Copies the bytes of `from` to the open file `out`; 0, or the errno (the library's copy
// reports a full disk as EIO).
int CopyBytes(const std::string& from, int out) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  int error = 0;
  char buffer[1 << 16];
  while (!error) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got < 0 ? errno : 0;
      break;
    }
    for (ssize_t done = 0; done < got && !error;) {
      const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno != EINTR) error = errno;
      if (put > 0) done += put;
    }
  }
  close(in);
  return error;
}

// Copies a file to `to` unless something of that name exists, which is kept as it is: the
// bytes go to a temporary file beside it first and are linked into place whole, so a copy cut
// short leaves no half file under the name. 0, or the errno.
int CopyFileNoReplace(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) return 0;
  const fs::path target(to);
  std::string partial = target.parent_path().string();
  partial.append("/.").append(target.filename().string()).append(".partial-XXXXXX");
  const int out = mkostemp(partial.data(), O_CLOEXEC);
  if (out < 0) return errno;
  int error = fchmod(out, 0644) != 0 ? errno : CopyBytes(from, out);
  if (close(out) != 0 && !error) error = errno;
  if (!error && link(partial.c_str(), to.c_str()) != 0 && errno != EEXIST) error = errno;
  unlink(partial.c_str());
  return error;
}

// A folder `path` made, or found there already; 0, or the errno.
int MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return 0;
  const int error = errno;
  if (error != EEXIST) return error;
  return IsFolder(path) ? 0 : ENOTDIR;
}

// Copies the files and folders in `from` into the existing folder `to`, keeping every file that
// is there already; the top folder's Files.list comes last, so that a glossary copied only in
// part has none. 0, or the errno.
int CopyTree(const std::string& from, const std::string& to, bool top) {
  std::error_code ec;
  bool haveList = false;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string target = (fs::path(to) / name).string();
    int error = 0;
    if (it->is_directory(ec)) {
      error = MakeFolder(target);
      if (!error) error = CopyTree(it->path().string(), target, false);
    } else if (top && name == kFilesList) {
      haveList = true;
    } else {
      error = CopyFileNoReplace(it->path().string(), target);
    }
    if (error) return error;
  }
  if (ec) return ec.value();
  if (!haveList) return 0;
  return CopyFileNoReplace((fs::path(from) / kFilesList).string(),
                           (fs::path(to) / kFilesList).string());
}

// Copies the sample glossary into a new folder beside `texts` and renames it into place, so a
// copy cut short (a full disk) never passes for a glossary; 0, or the errno.
int CopySample(const std::string& sample, const std::string& texts) {
  std::string pattern = texts + ".partial-XXXXXX";
  if (!mkdtemp(pattern.data())) return errno;
  int error = CopyTree(sample, pattern, true);
  if (!error && rename(pattern.c_str(), texts.c_str()) != 0) error = errno;
  if (error) {
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
  }
  return error;
}

bool HasFilesList(const std::string& texts) {
  std::error_code ec;
  return fs::symlink_status(texts + "/" + kFilesList, ec).type() != fs::file_type::not_found;
}

}  // namespace

int CopySampleGlossary(const std::string& sample, const std::string& texts) {
  std::error_code ec;
  const std::string from = WithoutTrailingSlash(sample);
  if (fs::symlink_status(texts, ec).type() == fs::file_type::not_found)
    return CopySample(from, texts);
  if (!IsFolder(texts)) return ENOTDIR;
  return HasFilesList(texts) ? 0 : CopyTree(from, texts, true);
}

std::vector<std::string> GuideFiles(const std::string& exePath) {
  const fs::path folder = fs::path(exePath).parent_path();
  return {(folder / "doc/navod.html").string(),
          (folder.parent_path() / "share/doc/trelvana/navod.html").string()};
}

std::string FolderErrorReason(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "složka neexistuje";
    case EACCES:
    case EPERM:
      return "chybí oprávnění k zápisu";
    case EROFS:
      return "disk je jen pro čtení";
    case ENOTDIR:
    case EEXIST:
      return "v cestě je soubor místo složky";
    case ENOSPC:
    case EDQUOT:
      return "disk je plný";
    default:
      return "systémová chyba " + std::to_string(errorNumber) + ": " + std::strerror(errorNumber);
  }
}

TFolderEnvironment ReadFolderEnvironment(const char* argv0) {
  TFolderEnvironment env;
  std::error_code ec;
  env.ExePath = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec || env.ExePath.empty()) env.ExePath = fs::absolute(argv0 ? argv0 : "", ec).string();
  env.CurrentFolder = fs::current_path(ec).string();
  env.TrelvanaHome = Env("TRELVANA_HOME");
  env.XdgDataHome = Env("XDG_DATA_HOME");
  env.XdgConfigHome = Env("XDG_CONFIG_HOME");
  env.Home = Env("HOME");
  if (env.Home.empty()) {
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) env.Home = user->pw_dir;
  }
  return env;
}

TProgramFolder LocateProgramFolder(const TFolderEnvironment& env) {
  TProgramFolder folder;
  const fs::path exe(env.ExePath);
  const std::string exeFolder = WithoutTrailingSlash(exe.parent_path().string()) + "/";
  const std::string share = exe.parent_path().parent_path().string() + "/share/trelvana";
  folder.SampleTexts = share + "/Texts/";

  if (!env.TrelvanaHome.empty()) {
    std::string home = env.TrelvanaHome;
    if (home.front() != '/') home = WithoutTrailingSlash(env.CurrentFolder) + "/" + home;
    folder.Mode = TFolderMode::Home;
    folder.ProgramFolder = WithoutTrailingSlash(home) + "/";
    folder.IniPath = folder.ProgramFolder + "trelvana.ini";
    return folder;
  }

  if (IsFolder(exeFolder + "Texts") || !IsFolder(share)) {
    folder.Mode = TFolderMode::Portable;
    folder.ProgramFolder = exeFolder;
    folder.IniPath = SettingsPath(env.ExePath);
    return folder;
  }

  folder.Mode = TFolderMode::Installed;
  const std::string data = XdgBase(env.XdgDataHome, env.Home, "/.local/share");
  const std::string config = XdgBase(env.XdgConfigHome, env.Home, "/.config");
  if (data.empty() || config.empty()) {
    folder.Problem = "není známa domovská složka uživatele (proměnná HOME není nastavena)";
    return folder;
  }
  folder.ProgramFolder = data + "/trelvana/";
  folder.IniPath = config + "/trelvana/trelvana.ini";
  return folder;
}

TProgramFolder LookupProgramFolder(const TProgramFolder& folder) {
  if (folder.Mode != TFolderMode::Installed) return folder;
  std::error_code ec;
  if (!folder.ProgramFolder.empty() && fs::exists(folder.ProgramFolder + "Texts", ec))
    return folder;
  TProgramFolder sample = folder;
  // SampleTexts is "<share>/trelvana/Texts/": its parent is a program folder of its own.
  sample.ProgramFolder = fs::path(WithoutTrailingSlash(folder.SampleTexts)).parent_path().string();
  sample.ProgramFolder = WithoutTrailingSlash(sample.ProgramFolder) + "/";
  return sample;
}

TPreparedFolder PrepareProgramFolder(const TProgramFolder& folder) {
  TPreparedFolder prepared;
  if (folder.Mode != TFolderMode::Installed) return prepared;
  if (!folder.Problem.empty()) {
    prepared.Notices.push_back({true, "Nelze určit složky pro soubory s překlady a nastavení: " +
                                          folder.Problem + ". " + kProgramEnds});
    prepared.CanStart = false;
    return prepared;
  }

  const std::string settingsFolder = fs::path(folder.IniPath).parent_path().string();
  if (const int error = UsableFolder(settingsFolder, 0700))
    prepared.Notices.push_back(Failure("Nelze použít složku pro nastavení", settingsFolder, error,
                                       "Program poběží, ale nastavení se neuloží."));

  const std::string texts = folder.ProgramFolder + "Texts";
  std::error_code ec;
  const bool exists = fs::exists(texts, ec);
  if (exists && !IsFolder(texts)) {
    prepared.Notices.push_back(
        Failure("Nelze otevřít složku se soubory s překlady", texts, ENOTDIR, kProgramEnds));
    prepared.CanStart = false;
    return prepared;
  }
  const bool haveSample = IsFolder(folder.SampleTexts);
  if (exists && (!haveSample || HasFilesList(texts))) return prepared;

  // First start, or a glossary folder without its list: the sample goes in beside what is
  // there, when it is installed.
  int error = UsableFolder(WithoutTrailingSlash(folder.ProgramFolder), 0700);
  if (!error)
    error = haveSample ? CopySampleGlossary(folder.SampleTexts, texts) : MakeFolders(texts, 0700);
  if (error) {
    prepared.Notices.push_back(Failure(haveSample ? "Nelze zkopírovat ukázkový slovník do složky"
                                                  : "Nelze vytvořit složku pro soubory s překlady",
                                       texts, error, kProgramEnds));
    prepared.CanStart = false;
    return prepared;
  }
  std::string text = "Vaše soubory s překlady jsou ve složce" + Quoted(texts) + "\n";
  if (haveSample) text += "Program do ní zkopíroval ukázkový slovník. ";
  text +=
      "Soubory s překlady zde můžete přidávat a upravovat, jejich seznam je v souboru "
      "Files.list.\n\nNastavení programu se ukládá do souboru" +
      Quoted(folder.IniPath);
  prepared.Notices.push_back({false, text});
  return prepared;
}
