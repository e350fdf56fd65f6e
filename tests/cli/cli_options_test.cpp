/*
 * Checks how a list of arguments becomes a TCliOptions, without running any lookup. Parse builds
 * an argv from each list, and the tests compare the returned mode, texts, override flags and file
 * names with what is expected. One table covers the choice of mode and the refusals; the other
 * tests cover repeated overrides and the arguments of --check.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pointers in argv refer to the strings of args, which may be temporaries of the caller. The
// tests read the result after those are gone, so it must not point into argv. No null pointer ends
// argv, so the parser has to go by the count.
TCliOptions Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"trelvana"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(ParseCommandLine, ModesAndErrors) {
  struct TCase {
    std::vector<std::string> args;
    TCliMode mode;
    std::string textOrProblem;  // Text, or the start of Problem for an error
  };
  // Order matters in some rows: --version wins over a later --help, yet an unknown option is
  // refused even after --help. A text option takes the next argument even if it starts with a
  // dash, and "--find=a=b" splits at the first equals sign only.
  const TCase cases[] = {
      {{}, TCliMode::Window, ""},
      {{"stray"}, TCliMode::Window, ""},
      {{"x", "--version", "--help"}, TCliMode::Version, ""},
      {{"--help", "--find", "a"}, TCliMode::Help, "a"},
      {{"-f", "Meč"}, TCliMode::Find, "Meč"},
      {{"--find=a=b"}, TCliMode::Find, "a=b"},
      {{"--find", "-x"}, TCliMode::Find, "-x"},
      {{"--find", "a", "--find", "b"}, TCliMode::Find, "b"},
      {{"--answer", ""}, TCliMode::Answer, ""},
      {{"--stdin", "--json"}, TCliMode::Stdin, ""},
      {{"-platform", "offscreen"}, TCliMode::Error, "unknown option '-platform'"},
      {{"--help", "--bogus"}, TCliMode::Error, "unknown option '--bogus'"},
      {{"-"}, TCliMode::Error, "unknown option '-'"},
      {{"--find"}, TCliMode::Error, "option '--find' needs a text"},
      {{"--stdin", "--section"}, TCliMode::Error, "option '--section' needs a text"},
      {{"--json=1", "--stdin"}, TCliMode::Error, "option '--json' takes no value"},
      {{"--json"}, TCliMode::Error, "--find, --answer or --stdin is missing"},
      {{"--find", "a", "--stdin"}, TCliMode::Error, "--find and --stdin"},
      {{"--answer", "a", "--json"}, TCliMode::Error, "--answer and --json"},
      {{"--find", "a", "extra"}, TCliMode::Error, "unexpected argument 'extra'"},
      {{"--check", "a.po", "b.xlf"}, TCliMode::Check, ""},
      {{"a.po", "--json", "--check", "--section", "A"}, TCliMode::Check, ""},
      {{"--check"}, TCliMode::Error, "--check needs a FILE"},
      {{"--check", "a.po", "--find", "x"}, TCliMode::Error, "--check and --find"},
      {{"--check", "a.po", "--prefix"}, TCliMode::Error, "--check and --prefix"},
      {{"--check", "a.po", "--json", "--tsv"}, TCliMode::Error, "--json and --tsv"},
      {{"--check", "a.po", "--ignore"}, TCliMode::Error, "option '--ignore' needs a text"},
      {{"--find", "x", "--include-fuzzy"}, TCliMode::Error, "option '--include-fuzzy' needs"},
      {{"--tsv", "a.po"}, TCliMode::Error, "--check is missing"},
      {{"--check", "a.po", "--bogus"}, TCliMode::Error, "unknown option '--bogus'"},
  };
  for (const TCase& c : cases) {
    const TCliOptions o = Parse(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(o.Mode, c.mode) << o.Problem;
    // Searching backwards from position 0 can match only at the start, so the rest of a message
    // may change freely.
    if (c.mode == TCliMode::Error)
      EXPECT_EQ(o.Problem.rfind(c.textOrProblem, 0), 0u) << o.Problem;
    else
      EXPECT_EQ(o.Text, c.textOrProblem);
  }
}

TEST(ParseCommandLine, OverridesLastOneWins) {
  // --all-sections drops A, then --section=B cancels it and starts a new list to which C is added.
  TCliOptions o = Parse({"--stdin", "--prefix", "--contains", "--source", "--section", "A",
                         "--all-sections", "--section=B", "--section", "C"});
  EXPECT_EQ(o.FullTextSearch, std::optional<bool>(true));
  EXPECT_TRUE(o.Source);
  EXPECT_FALSE(o.Translation);
  EXPECT_FALSE(o.AllSections);
  EXPECT_EQ(o.Sections, (std::vector<std::string>{"B", "C"}));
  o = Parse({"--find", "a", "--section", "A", "--all-sections", "--contains", "--prefix"});
  EXPECT_TRUE(o.AllSections);
  EXPECT_TRUE(o.Sections.empty());
  EXPECT_EQ(o.FullTextSearch, std::optional<bool>(false));
  // Empty means neither option was given, which differs from false, the result of --prefix.
  EXPECT_FALSE(Parse({"--find", "a"}).FullTextSearch.has_value());
}

TEST(ParseCommandLine, CheckTakesEveryOtherArgumentAsAFile) {
  const TCliOptions o = Parse({"x.po", "--check", "--ignore=ign.tsv", "--columns", "en,cs", "y.csv",
                               "--include-fuzzy", "--tsv", "--all-sections"});
  EXPECT_EQ(o.Mode, TCliMode::Check) << o.Problem;
  // The values "ign.tsv" and "en,cs" belong to their options, so they don't count as files.
  EXPECT_EQ(o.Files, (std::vector<std::string>{"x.po", "y.csv"}));
  EXPECT_EQ(o.IgnoreFile, "ign.tsv");
  EXPECT_EQ(o.Columns, "en,cs");
  EXPECT_TRUE(o.IncludeFuzzy);
  EXPECT_TRUE(o.Tsv);
  EXPECT_TRUE(o.AllSections);
}

}  // namespace
