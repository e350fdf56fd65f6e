// Where the program keeps its glossary and its settings file.
//
// Portable: the executable's own folder, with Texts/ and trelvana.ini beside it. This is the
// layout whenever that folder has a Texts folder or nothing installed lies around it.
// Installed: the executable's folder has no Texts and ../share/trelvana exists beside it (as for
// /usr/bin/trelvana with /usr/share/trelvana). The glossary then lives in
// $XDG_DATA_HOME/trelvana/Texts and the settings in $XDG_CONFIG_HOME/trelvana/trelvana.ini, and
// the first start copies the installed sample glossary there. TRELVANA_HOME=DIR makes DIR the
// program folder in either layout. The layout decides, never permissions (root can write
// /usr/bin). Qt-free; nothing here runs a shell.
#pragma once

#include <string>
#include <vector>

// What the program folder is decided from: the executable and the environment. An empty
// string is a variable that is not set.
struct TFolderEnvironment {
  std::string ExePath;        // absolute path of the running executable
  std::string CurrentFolder;  // absolute; a relative TRELVANA_HOME is taken from here
  std::string TrelvanaHome;
  std::string XdgDataHome;
  std::string XdgConfigHome;
  std::string Home;
};

enum class TFolderMode { Portable, Installed, Home };

struct TProgramFolder {
  TFolderMode Mode = TFolderMode::Portable;
  std::string ProgramFolder;  // the folder whose Texts/ is the glossary, ends with "/"
  std::string IniPath;        // the settings file
  // The installed sample glossary beside the executable (../share/trelvana/Texts/), which only
  // the installed layout copies or reads.
  std::string SampleTexts;
  // Installed only: why no per-user folder can be named (no HOME); empty when it can.
  std::string Problem;
};

// One message box to show before the window opens, captioned "Trelvana" (Czech UTF-8 text).
struct TFolderNotice {
  bool Error = false;
  std::string Text;

  friend bool operator==(const TFolderNotice&, const TFolderNotice&) = default;
};

struct TPreparedFolder {
  std::vector<TFolderNotice> Notices;
  // False when there is no glossary folder to open: the program shows the notices and ends.
  bool CanStart = true;
};

// The environment of this process: /proc/self/exe (else `argv0`), the current folder and the
// variables TRELVANA_HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and HOME (else the user's entry in
// the password database).
TFolderEnvironment ReadFolderEnvironment(const char* argv0);

// Decides the layout and names the folders; only looks at the file system.
TProgramFolder LocateProgramFolder(const TFolderEnvironment& env);

// Copies the sample glossary folder `sample` into the glossary folder `texts` when that has no
// Files.list yet (or does not exist): file by file, keeping every file that is there, and
// Files.list last, so that a copy cut short is never taken for a glossary. A folder that has
// its Files.list is left as it is: the user's edits are never overwritten. 0, or the errno.
int CopySampleGlossary(const std::string& sample, const std::string& texts);

// Installed layout: creates the settings folder (0700) and the glossary folder, copying the
// sample glossary (CopySampleGlossary) into a glossary folder that has no Files.list yet. Portable
// and TRELVANA_HOME folders are left as they are (a missing Files.list is the start-up sequence's
// business).
TPreparedFolder PrepareProgramFolder(const TProgramFolder& folder);

// The folders that a command-line lookup reads, which writes nothing: `folder` itself, except in
// the installed layout before the first window start (no Texts in the user's glossary folder, or
// no user folder at all), where the installed sample glossary is read in place. Creates nothing.
TProgramFolder LookupProgramFolder(const TProgramFolder& folder);

// Where the guide for translators (navod.html) may be for the executable at `exePath`, best
// first: the build's, doc/ beside the executable, and the installed one,
// ../share/doc/trelvana/ beside its folder. Looks at nothing.
std::vector<std::string> GuideFiles(const std::string& exePath);

// The Czech reason for a failed file-system call with `errorNumber`.
std::string FolderErrorReason(int errorNumber);
