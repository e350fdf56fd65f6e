/*
 * Builds the --version and --help texts as strings and leaves the printing to the caller.
 * InfoOptionText scans the arguments and picks VersionLine or UsageText; the folders are located
 * only once help is asked for.
 */
#include "app/info_options.h"

#include <string_view>

#ifndef TRELVANA_VERSION
#error "TRELVANA_VERSION must be defined by the build"
#endif

std::string VersionLine() { return std::string("trelvana ") + TRELVANA_VERSION + "\n"; }

std::string UsageText(const TProgramFolder& folder) {
  std::string text =
      "Usage: trelvana [--help | --version]\n"
      "A glossary for translators: looks up the terms copied to the clipboard and puts their\n"
      "translation back on the clipboard. Other arguments are ignored.\n"
      "\n"
      "Folders:\n"
      "  portable   Texts/ and trelvana.ini beside the executable\n"
      "  installed  glossary in $XDG_DATA_HOME/trelvana/Texts (~/.local/share/trelvana/Texts),\n"
      "             copied from <prefix>/share/trelvana/Texts at the first start;\n"
      "             settings in $XDG_CONFIG_HOME/trelvana/trelvana.ini\n"
      "             (~/.config/trelvana/trelvana.ini)\n"
      "\n"
      "Environment:\n"
      "  TRELVANA_HOME    a program folder of your own: its Texts/ and trelvana.ini\n"
      "  XDG_DATA_HOME, XDG_CONFIG_HOME, HOME\n"
      "                   where an installed program keeps its per-user folders\n"
      "\n"
      "This run:\n";
  // With no program folder the paths below would come out as a bare "Texts/", so the text ends
  // here.
  if (folder.ProgramFolder.empty()) return text + "  no per-user folder (HOME is not set)\n";
  // "Texts/" is appended with no separator, so ProgramFolder must end in a slash: "/a/" gives
  // "/a/Texts/".
  return text + "  glossary  " + folder.ProgramFolder + "Texts/\n  settings  " + folder.IniPath +
         "\n";
}

std::optional<std::string> InfoOptionText(int argc, char** argv, const TFolderEnvironment& env) {
  // Starts past the program name. The first match decides: `x --help --version` gives the help.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version") return VersionLine();
    if (arg == "--help") return UsageText(LocateProgramFolder(env));
  }
  return std::nullopt;
}
