// The file watch: each way a watched file can change is reported once it is quiet, and the
// watch still follows the file after it was replaced, deleted or its folder made again.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_watch.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

void Replace(const fs::path& path, const std::string& text) {
  const fs::path temp = path.string() + ".new";
  std::ofstream(temp, std::ios::binary) << text;
  fs::rename(temp, path);
}

struct TCase {
  const char* Name;
  // Makes the folder's start; `root` holds the watched folder `texts` and anything else.
  std::function<void(const fs::path& root)> Before;
  // Changes the watched file; run twice, to show the watch still holds after the first.
  std::function<void(const fs::path& root, int round)> Change;
  std::string File = "texts/a.txt";
};

}  // namespace

class FileWatchTest : public QObject {
  Q_OBJECT

 private slots:
  void eachChangeIsReported();
};

namespace {

// Each way a watched file changes, from a plain file in the watched folder unless told.
std::vector<TCase> Cases() {
  const auto plain = [](const fs::path& root) {
    fs::create_directories(root / "texts");
    Write(root / "texts/a.txt", "a\tb\r\n");
  };
  const std::vector<TCase> cases = {
      {"appended in place", plain,
       [](const fs::path& root, int) { Write(root / "texts/a.txt", "c\td\r\n"); }},
      {"replaced by rename", plain,
       [](const fs::path& root, int round) {
         Replace(root / "texts/a.txt", std::string(size_t(round + 1), 'x'));
       }},
      {"deleted, then made again", plain,
       [](const fs::path& root, int round) {
         if (round == 0)
           fs::remove(root / "texts/a.txt");
         else
           Write(root / "texts/a.txt", "e\tf\r\n");
       }},
      {"the folder deleted and made again", plain,
       [](const fs::path& root, int round) {
         fs::remove_all(root / "texts");
         fs::create_directories(root / "texts");
         Write(root / "texts/a.txt", std::string(size_t(round + 2), 'y'));
       }},
      {"a link's target elsewhere edited",
       [](const fs::path& root) {
         fs::create_directories(root / "texts");
         fs::create_directories(root / "elsewhere");
         Write(root / "elsewhere/t.txt", "a\tb\r\n");
         fs::create_symlink(root / "elsewhere/t.txt", root / "texts/a.txt");
       },
       [](const fs::path& root, int) { Write(root / "elsewhere/t.txt", "g\th\r\n"); }},
      {"a file in a folder that appears later",
       [](const fs::path& root) { fs::create_directories(root / "texts"); },
       [](const fs::path& root, int round) {
         fs::create_directories(root / "texts/sub");
         Write(root / "texts/sub/a.txt", round == 0 ? "i\tj\r\n" : "k\tl\r\n");
       },
       "texts/sub/a.txt"},
  };
  return cases;
}

}  // namespace

void FileWatchTest::eachChangeIsReported() {
  for (const TCase& c : Cases()) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    c.Before(root);
    const std::string file = (root / c.File).string();
    TFileWatch watch(30);
    QSignalSpy settled(&watch, &TFileWatch::Settled);
    watch.SetPaths(
        {file}, {root.string(), (root / "texts").string(), fs::path(file).parent_path().string()});
    QTest::qWait(60);
    QVERIFY2(settled.isEmpty(), c.Name);
    for (int round = 0; round < 2; ++round) {
      c.Change(root, round);
      QTRY_VERIFY2(!settled.isEmpty(), c.Name);
      QCOMPARE(settled.takeFirst().at(0).value<std::string>(), file);
      QTest::qWait(60);  // one report per change once it is quiet
      QVERIFY2(settled.isEmpty(), c.Name);
      QVERIFY2(watch.Unsettled().empty(), c.Name);
    }
  }
}

QTEST_GUILESS_MAIN(FileWatchTest)
#include "file_watch_test.moc"
