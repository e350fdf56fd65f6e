// Randomised equality of the compact section storage with plain records: random section
// files are read, ordered and merged, and the result must be what the literal line rules,
// field splitting, selection with exchange and section-by-section merge give on plain
// records. The files mix LF, CR LF and lone CRs, NUL, byte 26, bytes above 127, zero to
// three TABs, blank and comment lines, and repeated pairs with different Extra.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ListService/ordering.h"
#include "glossary_files/glossary_files.h"
#include "glossary_files/section_loader.h"
#include "platform_core/text_decoder.h"
#include "reference/reference_ordering.h"
#include "support/temp_folder.h"

namespace {

class TRandomFile {
 public:
  explicit TRandomFile(uint32_t seed) : Rng(seed) {}

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }

  std::string Term() {
    static const char kBytes[] = {'a', 'B', 'b', '\0', '\x7F', '\x80', '\x9E', '\xE1', '\xFF', ' '};
    std::string s = std::string("abcdefghijklmnopq").substr(0, Pick(18));
    for (int k = Pick(4); k > 0; --k) s += kBytes[Pick(sizeof kBytes)];
    return s;
  }

  std::string LineEnd() {
    switch (Pick(4)) {
      case 0:
        return "\n";
      case 1:
        return "\r\n";
      case 2:
        return "\r\r\n";
      default:
        return "\n";
    }
  }

  // A file of up to `n` lines; pairs come from small pools so that repeats are common.
  std::string File(int n) {
    std::vector<std::string> origs(1 + Pick(6)), trans(1 + Pick(4));
    for (std::string& s : origs) s = Term();
    for (std::string& s : trans) s = Term();
    std::string bytes;
    for (int line = 0; line < n; ++line) {
      const int kind = Pick(20);
      if (kind == 0) {
        bytes.append("/comment\t").append(Term());
      } else if (kind == 1) {
        // blank line
      } else {
        std::string text = origs[Pick(static_cast<int>(origs.size()))];
        const int tabs = Pick(8) == 0 ? 0 : 1 + Pick(3);
        if (tabs >= 1) text.append("\t").append(trans[Pick(static_cast<int>(trans.size()))]);
        if (tabs >= 2)
          text.append("\t").append(std::to_string(line));  // a different Extra every line
        if (tabs >= 3) text.append("\t").append(Term());
        // A lone CR inside the line, dropped by the reading.
        if (Pick(10) == 0)
          text.insert(static_cast<size_t>(Pick(static_cast<int>(text.size()) + 1)), 1, '\r');
        bytes += text;
      }
      if (line + 1 < n || Pick(2) == 0) bytes += LineEnd();
    }
    // Byte 26 ends the data wherever it stands.
    static const std::string kAfterEnd =
        "\x1a"
        "after\tend\n";
    if (Pick(6) == 0 && !bytes.empty())
      bytes.insert(static_cast<size_t>(Pick(static_cast<int>(bytes.size()))), kAfterEnd);
    return bytes;
  }

 private:
  std::mt19937 Rng;
};

// The line rules on plain records: data up to the first byte 26, lines at LF, CRs dropped,
// blank and comment lines skipped, three fields at TAB.
std::vector<TTLitem> PlainEntries(const std::string& bytes, const std::string& sect) {
  // Random bytes are now and then well-formed UTF-8, which reading converts: the streaming
  // decoder gives the text that the line rules see.
  TTextDecoder decoder;
  std::string text(decoder.Feed(bytes));
  text += decoder.Finish();
  std::string data = text.substr(0, text.find('\x1a'));
  std::vector<TTLitem> items;
  size_t from = 0;
  while (from < data.size()) {
    size_t lf = data.find('\n', from);
    if (lf == std::string::npos) lf = data.size();
    std::string line;
    for (size_t k = from; k < lf; ++k)
      if (data[k] != '\r') line += data[k];
    from = lf + 1;
    if (line.empty() || line[0] == '/') continue;
    TStringArray fields(3);
    SplitFields(line, fields, '\t');
    items.push_back({fields[0], fields[1], fields[2], sect});
  }
  return items;
}

TEST(CompactStorageRandomTest, ReadOrderAndMergeMatchPlainRecords) {
  TTempFolder folder;
  TRandomFile random(4242);
  for (int round = 0; round < 300; ++round) {
    const int sectionCount = 1 + random.Pick(4);
    TTLarray compact(static_cast<size_t>(sectionCount));
    TTLarray plain(static_cast<size_t>(sectionCount));
    std::vector<TSectionLoader::TSource> sources;
    for (int s = 0; s < sectionCount; ++s) {
      const std::string name = std::string("S").append(std::to_string(s));
      const std::string path = folder / (name + ".txt");
      const std::string bytes = random.File(random.Pick(round % 10 == 0 ? 300 : 30));
      std::ofstream(path, std::ios::binary) << bytes;
      compact[static_cast<size_t>(s)] = {"L", name, name + ".txt", "", {}};
      plain[static_cast<size_t>(s)] = compact[static_cast<size_t>(s)];
      sources.push_back({path, name});

      // Read in small chunks, so that lines cross the reads.
      ReadLines(compact, path, s, 1 + static_cast<size_t>(random.Pick(7)));
      const std::vector<TTLitem> literal = PlainEntries(bytes, name);
      ASSERT_EQ(compact[static_cast<size_t>(s)].Items.ToVector(), literal)
          << "round " << round << " section " << s;

      plain[static_cast<size_t>(s)].Items = TTLitems(literal);
      reference::SortList(plain[static_cast<size_t>(s)]);
      SortList(compact[static_cast<size_t>(s)]);
      ASSERT_EQ(compact[static_cast<size_t>(s)].Items.ToVector(),
                plain[static_cast<size_t>(s)].Items.ToVector())
          << "round " << round << " section " << s;
    }
    // The worker threads' reading and ordering gives the same sections.
    TSectionLoader loader(sources, 2);
    for (size_t s = 0; s < sources.size(); ++s)
      ASSERT_EQ(loader.Take(s).ToVector(), compact[s].Items.ToVector()) << "round " << round;

    std::vector<bool> enabled(compact.size());
    for (size_t s = 0; s < enabled.size(); ++s) enabled[s] = random.Pick(4) != 0;
    ASSERT_EQ(BuildMaster(compact, enabled).ToItems(), reference::BuildMaster(plain, enabled))
        << "round " << round;
  }
}

TEST(CompactStorageTest, FieldsOfLinesWithZeroToThreeTabs) {
  const struct {
    const char* Line;
    TTLitem Entry;
  } cases[] = {
      {"a", {"a", "", "", "S"}},     {"a\t", {"a", "", "", "S"}},
      {"a\tb", {"a", "b", "", "S"}}, {"a\tb\t", {"a", "b", "", "S"}},
      {"\t\t", {"", "", "", "S"}},   {"a\tb\tc\td", {"a", "b", "c\td", "S"}},
  };
  TTempFolder folder;
  std::string bytes;
  std::vector<TTLitem> want;
  for (const auto& c : cases) {
    bytes.append(c.Line).append("\n");
    want.push_back(c.Entry);
  }
  const std::string path = folder / "s.txt";
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_EQ(ReadSectionFile(path, "S").ToVector(), want);
}

// Terms of 64 KiB and longer do not fit the short lengths: reading, ordering and copying must
// still give every field whole, next to short entries before and after them.
TEST(CompactStorageTest, TermsOf64KiBAndLongerKeepTheirLengths) {
  const size_t lengths[] = {3, 65534, 65535, 65536, 200000};
  std::string bytes;
  int n = 0;
  for (const size_t orig : lengths)
    for (const size_t tran : {size_t{1}, size_t{65535}, size_t{70000}}) {
      const char c = static_cast<char>('a' + n++ % 7);
      bytes.append(orig, c)
          .append("\t")
          .append(tran, 'y')
          .append("\textra ")
          .append(std::to_string(n));
      bytes.append(n % 2 ? "\r\n" : "\n");
    }
  bytes.append(bytes.substr(0, bytes.find('\n') + 1));  // a repeat of the first pair
  TTempFolder folder;
  const std::string path = folder / "long.txt";
  std::ofstream(path, std::ios::binary) << bytes;

  const std::vector<TTLitem> plain = PlainEntries(bytes, "S");
  TTLlist read{"L", "S", "long.txt", "", ReadSectionFile(path, "S")};
  ASSERT_EQ(read.Items.ToVector(), plain);
  EXPECT_EQ(TTLitems(plain).ToVector(), plain);

  TTLlist literal{"L", "S", "long.txt", "", plain};
  reference::SortList(literal);
  SortList(read);
  const std::vector<TTLitem> ordered = literal.Items.ToVector();
  EXPECT_EQ(read.Items.ToVector(), ordered);
  TTLitems copy = read.Items;
  copy.resize(4);
  EXPECT_EQ(copy.ToVector(), std::vector<TTLitem>(ordered.begin(), ordered.begin() + 4));
}

}  // namespace
