// The file watch over a file replaced by rename: the replacing file is watched itself, so an
// edit in place is seen later, also when the old file lives on under another link (then the
// system keeps the old watch, and the folder's watch does not report edits inside files).
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/file_watch.h"

namespace {

void WriteFile(const std::string& path, const char* text, std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  out << text;
}

}  // namespace

class FileWatchRenameTest : public QObject {
  Q_OBJECT

 private slots:
  void editAfterAReplaceIsSeen_data();
  void editAfterAReplaceIsSeen();
};

void FileWatchRenameTest::editAfterAReplaceIsSeen_data() {
  QTest::addColumn<bool>("otherLink");
  QTest::newRow("the old file gone") << false;
  QTest::newRow("the old file kept by another link") << true;
}

void FileWatchRenameTest::editAfterAReplaceIsSeen() {
  QFETCH(bool, otherLink);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const std::string folder = dir.path().toStdString();
  const std::string file = folder + "/items.txt";
  WriteFile(file, "Sword\tMeč\n", std::ios::trunc);
  if (otherLink) QVERIFY(::link(file.c_str(), (folder + "/items.bak").c_str()) == 0);

  TFileWatch watch(50);
  QSignalSpy settled(&watch, &TFileWatch::Settled);
  watch.SetPaths({file}, {folder});

  // As editors save: a new file beside it, renamed over it.
  WriteFile(folder + "/items.tmp", "Axe\tSekera\n", std::ios::trunc);
  QVERIFY(std::rename((folder + "/items.tmp").c_str(), file.c_str()) == 0);
  QTRY_COMPARE(settled.count(), 1);
  QCOMPARE(settled[0][0].value<std::string>(), file);

  // Then edited in place, in a new write that changes no name in the folder.
  QTest::qWait(100);
  WriteFile(file, "Shield\tŠtít\n", std::ios::app);
  QTRY_COMPARE(settled.count(), 2);
  QCOMPARE(settled[1][0].value<std::string>(), file);
}

QTEST_GUILESS_MAIN(FileWatchRenameTest)
#include "file_watch_rename_test.moc"
