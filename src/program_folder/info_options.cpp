#include "program_folder/info_options.h"

#ifndef TRELVANA_VERSION
#error "TRELVANA_VERSION must be defined by the build"
#endif

std::string VersionLine() { return std::string("trelvana ") + TRELVANA_VERSION + "\n"; }

std::string UsageLine() {
  return "Usage: trelvana [--help | --version | (-f | --find) TEXT | --answer TEXT | --stdin | "
         "--check FILE...] [--json] [--source] [--translation] [--prefix | --contains] "
         "[--section NAME]... [--all-sections] [--tsv] [--include-fuzzy] [--ignore FILE] "
         "[--columns SRC,TGT]";
}

namespace {

// A folder's path without its final "/".
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// "/usr/share/trelvana" of "/usr/share/trelvana/Texts/".
std::string Parent(const std::string& path) {
  const std::string trimmed = Trimmed(path);
  return trimmed.substr(0, trimmed.rfind('/'));
}

// The term check's options in the help.
std::string CheckUsageText() {
  return "  --check FILE...    check translated files against the glossary: every string whose\n"
         "                     source holds a glossary term while its translation holds none of\n"
         "                     the term's translations; gettext .po, XLIFF .xlf/.xliff 1.2 and\n"
         "                     2.0, delimited .csv/.tsv/.txt; a table, or with --json one JSON\n"
         "                     object per finding and a summary, or --tsv for a spreadsheet\n"
         "  --include-fuzzy    check fuzzy PO entries too\n"
         "  --ignore FILE      UTF-8 lines ID<TAB>TERM (or *<TAB>TERM: every string) not to "
         "report\n"
         "  --columns SRC,TGT  the source and target columns of delimited text (numbers from 1,\n"
         "                     or header names); else a header row names them, else 1 and 2\n";
}

// How the term check matches, in plain words.
std::string CheckRulesText() {
  return "\n"
         "How --check matches: a term counts in the source as whole words (a to z case and\n"
         "blank runs ignored, English plurals too; the longer of two overlapping terms wins);\n"
         "any one of its translations (every section checked) satisfies it; in the\n"
         "translation its words may stand in any Czech form: the Czech dictionary (hunspell-cs)\n"
         "knows their stems, and any two words also match when one begins with the other (3\n"
         "letters at least) or with all of it but its last 2 letters (4 at least), which lets\n"
         "some wrong forms pass. Exit status of --check: 0 no finding, 1 findings, 2 a file or\n"
         "glossary that cannot be read.\n";
}

}  // namespace

std::string UsageText(const TProgramFolder& folder) {
  std::string text =
      UsageLine() +
      "\n"
      "A glossary for translators: looks up the terms copied to the clipboard and puts their\n"
      "translation back on the clipboard. Without arguments the window starts; the options\n"
      "below look terms up on standard output instead, with no window and no display, over\n"
      "the same glossary, search options and ticked sections as the window.\n"
      "\n"
      "  -f, --find TEXT    list the entries found for TEXT: one line each of four TAB-separated\n"
      "                     UTF-8 fields: * for an exact match (else empty), source term,\n"
      "                     translation, section\n"
      "  --answer TEXT      print only what the window would put back on the clipboard for TEXT\n"
      "                     (the last exact match's translation); nothing, status 1, without one\n"
      "  --stdin            one query per line of standard input; each result ends with an\n"
      "                     empty line (with --json: one JSON object per line)\n"
      "  --json             the result as JSON: query, normal form, options, entries\n"
      "  --source, --translation\n"
      "                     search only that column (both when both are given)\n"
      "  --prefix, --contains\n"
      "                     the term begins with the query / holds each of its words\n"
      "  --section NAME     only this section, by its name or its label (repeatable);\n"
      "                     --all-sections: every section, also those unticked in the window\n" +
      CheckUsageText() +
      "  --help, --version  print this text / the version\n"
      "Options given twice count as given last. Exit status: 0 found, 1 nothing found, 2 a bad\n"
      "command line or a glossary that cannot be loaded. Nothing is ever written.\n" +
      CheckRulesText() +
      "\n"
      "Examples:\n"
      "  trelvana --find sword\n"
      "  trelvana --stdin --json < terms.txt > answers.jsonl\n"
      "  trelvana --check cs.po\n"
      "  trelvana --check --json game.xliff > findings.jsonl\n"
      "  trelvana --check --tsv --columns en,cs strings.csv > findings.tsv\n"
      "  trelvana --check --ignore ignore.txt cs.po   # ignore.txt: *<TAB>Yes, *<TAB>No, ...\n"
      "\n"
      "Folders:\n"
      "  portable   Texts/ and trelvana.ini beside the executable\n"
      "  installed  when no Texts/ is beside the executable and " +
      Parent(folder.SampleTexts) +
      " exists:\n"
      "             glossary in $XDG_DATA_HOME/trelvana/Texts (~/.local/share/trelvana/Texts),\n"
      "             where the first start copies " +
      Trimmed(folder.SampleTexts) +
      ";\n"
      "             settings in $XDG_CONFIG_HOME/trelvana/trelvana.ini\n"
      "             (~/.config/trelvana/trelvana.ini)\n"
      "\n"
      "Environment:\n"
      "  TRELVANA_HOME    a program folder of your own: its Texts/ and trelvana.ini\n"
      "  XDG_DATA_HOME, XDG_CONFIG_HOME, HOME\n"
      "                   where an installed program keeps its per-user folders\n"
      "\n"
      "This run:\n";
  if (folder.ProgramFolder.empty()) return text + "  no per-user folder (HOME is not set)\n";
  return text + "  glossary  " + folder.ProgramFolder + "Texts/\n  settings  " + folder.IniPath +
         "\n";
}
