// --stdin's lines: an empty query finds nothing, a line over 64 MB is refused with a record that
// keeps the output aligned with the input; and the JSON records are what QtCore's writer makes
// of them, byte for byte, whatever the query holds.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/json_result.h"
#include "cli/line_reader.h"
#include "cli_run.h"
#include "platform_core/cp1250.h"
#include "support/temp_folder.h"

namespace {

struct TFixture : TCliFolder {
  TFixture()
      : TCliFolder({{"Files.list", "L\tItems\titems.txt\r\n"},
                    {"items.txt", "Sword\tMe\xE8\r\nshield\t\"quoted\" \\ \x01\r\n"}}) {}
};

// The lines of `text`, each without its LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t lf = text.find('\n', at);
    lines.push_back(text.substr(at, lf - at));
    at = lf + 1;
  }
  return lines;
}

TEST(StdinLinesTest, AnEmptyQueryFindsNothing) {
  const TFixture fx;
  const std::string input("\n\r\n\0sword\nsword\n", 16);
  const TCliRun plain = RunCli({"--stdin"}, fx.Folder, fx.Ini, input);
  EXPECT_EQ(plain.Status, 0);
  EXPECT_EQ(plain.Err, "");
  EXPECT_EQ(plain.Out, "\n\n\n*\tSword\tMeč\tItems\n\n");
  const TCliRun json = RunCli({"--stdin", "--json"}, fx.Folder, fx.Ini, input);
  const std::vector<std::string> lines = Lines(json.Out);
  ASSERT_EQ(lines.size(), 4u) << json.Out;
  for (size_t k = 0; k < 3; ++k) {
    const QJsonObject record =
        QJsonDocument::fromJson(QByteArray::fromStdString(lines[k])).object();
    EXPECT_EQ(record["query"].toString(), QString());
    EXPECT_TRUE(record["entries"].toArray().isEmpty()) << lines[k];
    EXPECT_EQ(record["options"]["sections"].toArray(), QJsonArray{"Items"});
  }
  // On the command line the empty query is asked for: it lists everything.
  EXPECT_EQ(Lines(RunCli({"--find", ""}, fx.Folder, fx.Ini).Out).size(), 2u);
}

TEST(StdinLinesTest, ALineOver64MegabytesIsRefusedInItsPlace) {
  const TFixture fx;
  const std::string longest(TLineReader::MaxLineBytes, 'x');
  const std::string message = "line 2 of standard input is longer than 64 MB";
  // One byte over, then the longest line taken, then a line over the limit at the very end.
  const std::string input = "sword\n" + longest + "y\nsword\n" + longest + "\n" + longest + "yy";
  const TCliRun plain = RunCli({"--stdin"}, fx.Folder, fx.Ini, input);
  EXPECT_EQ(plain.Status, 0);
  const std::string sword = "*\tSword\tMeč\tItems\n\n";
  EXPECT_EQ(plain.Out, sword + "\n" + sword + "\n\n");
  EXPECT_EQ(plain.Err, "trelvana: " + message +
                           "\ntrelvana: line 5 of standard input is longer "
                           "than 64 MB\n");
  const TCliRun json = RunCli({"--stdin", "--json"}, fx.Folder, fx.Ini, input);
  const std::vector<std::string> lines = Lines(json.Out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "{\"error\":\"" + message + "\",\"line\":2}");
  EXPECT_EQ(lines[4], "{\"error\":\"line 5 of standard input is longer than 64 MB\",\"line\":5}");
  // The longest line taken, in full: its normal form, then the options as for line 1.
  std::string options = lines[0].substr(lines[0].find("\",\"options\":"));
  options.resize(options.find(",\"query\":\"") + 10);
  const std::string expected = "{\"entries\":[],\"normal\":\"" + std::string(longest.size(), 'X') +
                               options + longest + "\"}";
  EXPECT_TRUE(lines[3] == expected) << lines[3].substr(0, 100);
}

TEST(JsonResultTest, RecordsAreWhatQtWrites) {
  const TFixture fx;
  // Every character of the code page, control characters, quotes and backslashes among them.
  std::string every;
  for (int c = 1; c < 256; ++c)
    if (c != '\n') every += static_cast<char>(c);  // a LF would end a line of --stdin
  const std::vector<std::string> queries = {"sword", "SHIELD \"quoted\" \\", "\x01\x1f\x7f",
                                            cp1250::ToUtf8(every), "šť \t\b\f\r ň"};
  for (const std::string& q : queries) {
    SCOPED_TRACE(q);
    for (const char* mode : {"--find", "--stdin"}) {
      const bool find = std::string(mode) == "--find";
      const TCliRun run = RunCli(find ? std::vector<std::string>{mode, q, "--json"}
                                      : std::vector<std::string>{mode, "--json"},
                                 fx.Folder, fx.Ini, q + "\n");
      ASSERT_FALSE(run.Out.empty());
      const QByteArray line = QByteArray::fromStdString(run.Out.substr(0, run.Out.size() - 1));
      const QJsonDocument parsed = QJsonDocument::fromJson(line);
      EXPECT_EQ(parsed["query"].toString().toStdString(), q.substr(0, q.find('\0')));
      EXPECT_EQ(parsed.toJson(QJsonDocument::Compact).toStdString() + "\n", run.Out);
    }
  }
}

}  // namespace
