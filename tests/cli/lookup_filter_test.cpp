// A lookup of one query (--find, --answer), which keeps only the entries its search finds
// while reading the files, against the lookup that loads the whole glossary (--stdin's): on
// random glossaries and queries the same bytes, in the JSON form and the answer too; and the
// same refusals of files that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ListService/ttl_types.h"
#include "cli_run.h"
#include "platform_core/cp1250.h"
#include "support/random_section.h"
#include "support/temp_folder.h"
#include "support/unprivileged_user.h"

namespace {

std::string SectionName(size_t s) { return std::string("S").append(std::to_string(s)); }

class TRandomGlossary {
 public:
  explicit TRandomGlossary(unsigned seed) : Rng(seed) {}

  // Writes Texts/Files.list, the section files and the settings file.
  void Write();
  // A query (UTF-8, not empty, no LF or NUL) and the options that go with it.
  std::string Query();
  std::vector<std::string> Options();

  TTempFolder Root;
  std::string Folder = Root.Path + "/";
  std::string Ini = Root / "trelvana.ini";

 private:
  bool Chance(int percent) { return static_cast<int>(Rng() % 100) < percent; }
  size_t Below(size_t n) { return Rng() % n; }

  std::mt19937 Rng;
  TRandomSection Files{Rng};
  std::vector<std::string> Names;  // of the sections
};

void TRandomGlossary::Write() {
  std::filesystem::create_directories(Root / "Texts");
  const size_t sections = 1 + Below(4);
  std::string list = "/ sections\r\n";
  std::string ini = "[Options]\n";
  for (size_t s = 0; s < sections; ++s) {
    const std::string name = SectionName(s == 3 && Chance(30) ? 1 : s);  // a repeated name
    Names.push_back(name);
    const std::string file = std::string("f").append(std::to_string(s > 0 && Chance(10) ? 0 : s));
    list.append("Label\t").append(name).append("\t").append(file).append(".txt\r\n");
    if (Chance(25)) ini.append(name).append("=0\n");
    const std::string path = Root.Path + "/Texts/" + file + ".txt";
    if (!std::filesystem::exists(path)) WriteBytes(path, Files.FileBytes(30));
  }
  for (const char* key : {"OrigSearch", "TranSearch", "FullTextSearch"})
    if (Chance(20)) ini += std::string(key) + "=0\n";
  WriteBytes(Root / "Texts/Files.list", list);
  WriteBytes(Ini, ini);
}

std::string TRandomGlossary::Query() {
  std::string q;
  for (size_t words = Chance(70) ? 1 : 2; words > 0; --words) {
    const std::vector<std::string>& terms = Files.Terms;
    const std::string term = terms.empty() ? "sword" : terms[Below(terms.size())];
    const size_t from = Chance(50) ? 0 : Below(term.size() + 1);
    std::string word = term.substr(from, 1 + Below(term.size() + 1));
    for (char& c : word)
      if (Chance(20)) c = static_cast<char>(Chance(50) ? cp1250::ToLower(c) : std::toupper(c));
    if (!q.empty()) q += Chance(10) ? "  " : " ";
    q += word;
  }
  if (Chance(3)) q += "\tab";
  if (q.empty() || Chance(5)) q.assign(1, Chance(50) ? 'a' : '\xE8');
  return cp1250::ToUtf8(q);
}

std::vector<std::string> TRandomGlossary::Options() {
  std::vector<std::string> options;
  if (Chance(30)) options.push_back("--source");
  if (Chance(30)) options.push_back("--translation");
  if (Chance(30)) options.push_back(Chance(50) ? "--prefix" : "--contains");
  if (Chance(15)) options.push_back("--all-sections");
  if (Chance(15)) options.insert(options.end(), {"--section", Names[Below(Names.size())]});
  return options;
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The translation of the last entry that `lines` marks exact, as --answer prints it.
std::string AnswerOf(const std::string& lines) {
  std::string answer;
  for (size_t at = 0; at < lines.size();) {
    const size_t end = lines.find('\n', at);
    const std::string line = lines.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with("*\t")) continue;
    const size_t tran = line.find('\t', 2) + 1;
    answer = line.substr(tran, line.find('\t', tran) - tran) + "\n";
  }
  return answer;
}

// One query three ways, each checked against the whole glossary's lookup; whether it found.
bool CheckQuery(const std::string& folder, const std::string& ini, const std::string& q,
                const std::vector<std::string>& options) {
  const TCliRun whole = RunCli(With({"--stdin"}, options), folder, ini, q + "\n");
  const TCliRun find = RunCli(With({"--find", q}, options), folder, ini);
  EXPECT_EQ(whole.Err, "");
  EXPECT_EQ(find.Err, "");
  EXPECT_EQ(find.Out + "\n", whole.Out);
  EXPECT_EQ(find.Status, find.Out.empty() ? 1 : 0);
  const TCliRun wholeJson = RunCli(With({"--stdin", "--json"}, options), folder, ini, q + "\n");
  const TCliRun findJson = RunCli(With({"--find", q, "--json"}, options), folder, ini);
  EXPECT_EQ(findJson.Out, wholeJson.Out);
  const TCliRun answer = RunCli(With({"--answer", q}, options), folder, ini);
  EXPECT_EQ(answer.Out, AnswerOf(whole.Out));
  EXPECT_EQ(answer.Status, answer.Out.empty() ? 1 : 0);
  return !find.Out.empty();
}

TEST(LookupFilterTest, OneQueryPrintsWhatTheWholeGlossaryPrints) {
  size_t queries = 0, found = 0;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    TRandomGlossary g(seed);
    g.Write();
    for (int k = 0; k < 12; ++k) {
      const std::string q = g.Query();
      const std::vector<std::string> options = g.Options();
      SCOPED_TRACE("seed " + std::to_string(seed) + ", query '" + q + "'");
      ++queries;
      found += CheckQuery(g.Folder, g.Ini, q, options);
      if (testing::Test::HasFailure()) return;
    }
  }
  // The comparisons mean something only if many queries find entries.
  EXPECT_GT(found, queries / 4);
}

// A fixture whose every entry holds "a", so that one query finds the whole glossary.
struct TFolder : TCliFolder {
  TFolder()
      : TCliFolder({{"Files.list", "L\tS1\tf1.txt\r\nL\tS2\tf2.txt\r\n"},
                    {"f1.txt", "bab\tx\r\nab\tya\r\nab\tya\tnote\r\nAB\tya\r\n"},
                    {"f2.txt", "ab\tya\r\na\ta\r\n"}}) {}
};

TEST(LookupFilterTest, QueriesThatFindEverythingOrAreHuge) {
  const TFolder fx;
  const std::string huge(size_t{1} << 20, 'a');
  for (const std::string& q : {std::string("a"), std::string("A b"), huge, "ab " + huge}) {
    SCOPED_TRACE(q.substr(0, 10));
    const bool found = CheckQuery(fx.Folder, fx.Ini, q, {});
    EXPECT_EQ(found, q.size() < 10);
  }
}

// Both lookups refuse the spoilt fixture with the same line and status.
void ExpectSameRefusal(const TFolder& fx, const char* name) {
  SCOPED_TRACE(name);
  const TCliRun whole = RunCli({"--stdin"}, fx.Folder, fx.Ini, "a\n");
  const TCliRun find = RunCli({"--find", "a"}, fx.Folder, fx.Ini);
  const TCliRun answer = RunCli({"--answer", "a"}, fx.Folder, fx.Ini);
  EXPECT_EQ(whole.Status, 2);
  EXPECT_NE(whole.Err, "");
  for (const TCliRun* run : {&find, &answer}) {
    EXPECT_EQ(run->Status, 2);
    EXPECT_EQ(run->Out, "");
    EXPECT_EQ(run->Err, whole.Err);
  }
}

TEST(LookupFilterTest, RefusesWhatTheWholeLookupRefuses) {
  {
    const TFolder fx;
    std::filesystem::remove(fx.Root / "Texts/f2.txt");
    // Unticked in the settings file: still read, as the window reads it.
    WriteBytes(fx.Ini, "[Options]\nS2=0\n");
    ExpectSameRefusal(fx, "missing file of an unticked section");
  }
  {
    const TFolder fx;
    std::filesystem::remove(fx.Root / "Texts/f2.txt");
    ASSERT_EQ(::mkfifo((fx.Root / "Texts/f2.txt").c_str(), 0600), 0);
    ExpectSameRefusal(fx, "FIFO");
  }
  {
    const TFolder fx;
    std::filesystem::remove(fx.Root / "Texts/f1.txt");
    std::filesystem::create_directory(fx.Root / "Texts/f1.txt");
    ExpectSameRefusal(fx, "folder");
  }
  {
    const TFolder fx;
    const std::string path = fx.Root / "Texts/f2.txt";
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(TTLitems::MaxTextBytes) + 1), 0);
    ExpectSameRefusal(fx, "over 4 GiB");
  }
}

TEST(LookupFilterTest, RefusesAnUnreadableFileAsTheWholeLookupDoes) {
  RUN_AS_UNPRIVILEGED_USER();
  const TFolder fx;
  ASSERT_EQ(::chmod((fx.Root / "Texts/f1.txt").c_str(), 0), 0);
  ExpectSameRefusal(fx, "unreadable");
}

}  // namespace
