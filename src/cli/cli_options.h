// The program's command line: no arguments start the window; --help and --version print; the
// lookup options answer on standard output without a window, and --check checks translated
// files against the glossary. An argument beginning with "-"
// that is not one of these is an error in every mode; other arguments are ignored by the window
// and refused by a lookup. An option given twice counts as given last.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class TCliMode { Window, Help, Version, Find, Answer, Stdin, Check, Error };

struct TCliOptions {
  TCliMode Mode = TCliMode::Window;
  std::string Text;  // the TEXT of --find or --answer, as given (UTF-8)
  bool Json = false;
  // --source, --translation: only the columns named (both when both are given); neither: as
  // the settings file says.
  bool Source = false;
  bool Translation = false;
  std::optional<bool> FullTextSearch;  // --contains true, --prefix false; none: as stored
  bool AllSections = false;            // --all-sections, unless --section follows
  std::vector<std::string> Sections;   // --section NAMEs (UTF-8); empty: as stored
  std::string Problem;                 // Error: what is wrong, one line
  // --check FILE...: the files (every argument that is no option), and its own options.
  std::vector<std::string> Files;
  bool IncludeFuzzy = false;  // --include-fuzzy
  std::string IgnoreFile;     // --ignore FILE
  bool Tsv = false;           // --tsv
  std::string Columns;        // --columns SRC,TGT
};

// Reads `argv[1..argc)`.
TCliOptions ParseCommandLine(int argc, const char* const* argv);
