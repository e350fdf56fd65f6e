// TQtClipboard under the offscreen platform, whose clipboard lives in this process: what
// reads as text, how it becomes Windows-1250, and how Changed tells our own writes.
#include "platform/qt_clipboard.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Valid only while a QGuiApplication exists, which QTEST_MAIN creates before the first test runs.
QClipboard& Board() { return *QGuiApplication::clipboard(); }

// Another program's copy of `text`, with extra formats.
void OtherProgramCopies(const QString& text, const QList<QPair<QString, QByteArray>>& extra = {}) {
  // Not deleted here: setMimeData() hands the object to the clipboard, which frees it when the
  // contents change.
  auto* data = new QMimeData;
  data->setText(text);
  for (const auto& [format, value] : extra) data->setData(format, value);
  Board().setMimeData(data);
}

// Keeps "no text" apart from "empty text", which a plain value_or("") would merge, and gives
// QCOMPARE a type it can print.
QByteArray Bytes(const std::optional<std::string>& text) {
  return text ? QByteArray::fromStdString(*text) : QByteArray("<none>");
}

}  // namespace

class QtClipboardTest : public QObject {
  Q_OBJECT

 private slots:
  void readText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ascii") << "Health Potion" << QByteArray("Health Potion");
    // Each letter becomes one byte: ů is F9, ň is F2, Ř is D8. The e is spelled \x65 because a
    // bare e is a hex digit and would be taken into the escape before it.
    QTest::newRow("czech") << u"Kůň Řeřicha"_qs << QByteArray("K\xF9\xF2 \xD8\x65\xF8icha");
    // One '?' for the whole character, although it takes two UTF-16 units in the QString.
    QTest::newRow("emoji") << u"a\U0001F600b"_qs << QByteArray("a?b");
    QTest::newRow("cyrillic") << u"Дом"_qs << QByteArray("???");
    // The explicit length of 5 carries the NUL and "cd" into the QString; without it the input
    // would already end at "ab".
    QTest::newRow("cut at NUL") << QString::fromUtf16(u"ab\0cd", 5) << QByteArray("ab");
    QTest::newRow("empty") << QString("") << QByteArray("");
  }
  void readText() {
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    TQtClipboard clipboard;
    OtherProgramCopies(text);
    QCOMPARE(Bytes(clipboard.ReadText()), expected);
  }

  void contentsWithoutTextReadAsNothing_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("picture") << 0;
    QTest::newRow("file list") << 1;
    QTest::newRow("cleared") << 2;
    QTest::newRow("password manager secret") << 3;
  }
  void contentsWithoutTextReadAsNothing() {
    QFETCH(int, kind);
    TQtClipboard clipboard;
    auto* data = new QMimeData;
    if (kind == 0) data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    // QMimeData can present a list of URLs as text by itself, so this row fails if a reader goes
    // by hasText() alone.
    if (kind == 1) data->setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    // Text is present here as well; only the hint beside it makes the contents unreadable.
    if (kind == 3) {
      data->setText("hunter2");
      data->setData(TQtClipboard::kPasswordHint, "secret");
    }
    Board().setMimeData(data);
    if (kind == 2) Board().clear();
    QCOMPARE(Bytes(clipboard.ReadText()), QByteArray("<none>"));
  }

  void onlyTheSecretValueHidesText() {
    TQtClipboard clipboard;
    // The hint format is present, but its value is not "secret", so its presence alone must not
    // hide the text.
    OtherProgramCopies("visible", {{TQtClipboard::kPasswordHint, "public"}});
    QCOMPARE(Bytes(clipboard.ReadText()), QByteArray("visible"));
  }

  void putTextOffersUnicodeTextWithOurMark() {
    TQtClipboard clipboard;
    clipboard.PutText("Lektvar zdrav\xED \x9A\xED\xF8");
    QCOMPARE(Board().text(), u"Lektvar zdraví ší\u0159"_qs);
    QVERIFY(Board().mimeData()->hasFormat(TQtClipboard::kOwnMark));
    QCOMPARE(Bytes(clipboard.ReadText()), QByteArray("Lektvar zdrav\xED \x9A\xED\xF8"));
  }

  void putTextEndsAtTheFirstNul() {
    TQtClipboard clipboard;
    // The length 9 covers four letters, the NUL and "junk", so the cut is made by PutText and not
    // by the std::string constructor.
    clipboard.PutText(std::string("Kl\xED\xE8\0junk", 9));
    QCOMPARE(Board().text(), u"Klíč"_qs);
    QCOMPARE(Bytes(clipboard.ReadText()), QByteArray("Kl\xED\xE8"));
  }

  void changedTellsOursByTheGuardAndTheMarkNotByTheText() {
    TQtClipboard clipboard;
    // Created before the first copy, as a spy records only what is emitted after it.
    QSignalSpy spy(&clipboard, &TClipboardText::Changed);
    OtherProgramCopies("Horse");
    clipboard.PutText("Horse");
    // Another program copying the very text we wrote is not ours.
    OtherProgramCopies("Horse");
    // Our data handed back by another owner, as a clipboard manager does, is ours.
    OtherProgramCopies("Horse", {{TQtClipboard::kOwnMark, "1"}});
    // Selection changes are not the clipboard's.
    emit Board().changed(QClipboard::Selection);
    // Compared without running the event loop, so the signals must have been emitted during the
    // calls themselves. Four, not five: the selection change adds none.
    QCOMPARE(spy.count(), 4);
    const bool expected[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) QCOMPARE(spy.at(i).at(0).toBool(), expected[i]);
  }

  void ourWriteIsReportedInsideTheCall() {
    TQtClipboard clipboard;
    std::vector<QByteArray> seen;
    // Reads the clipboard from within the notice, so the new text must already be in place when
    // Changed is emitted. A notice that is not ours would leave "?" instead.
    connect(&clipboard, &TClipboardText::Changed, this,
            [&](bool ours) { seen.push_back(ours ? Bytes(clipboard.ReadText()) : "?"); });
    clipboard.PutText("Ko\xF2");
    QCOMPARE(seen.size(), size_t(1));
    QCOMPARE(seen[0], QByteArray("Ko\xF2"));
  }

  void tenMegabytesOfText() {
    TQtClipboard clipboard;
    QString text;
    // The unit is 9 characters long, so the loop stops at 10,000,008, the first multiple of 9 that
    // reaches the limit.
    text.reserve(10'000'000);
    while (text.size() < 10'000'000) text += u"Řeřicha, "_qs;
    OtherProgramCopies(text);
    QElapsedTimer timer;
    timer.start();
    const auto read = clipboard.ReadText();
    // The time is only printed; no limit is checked, so a slow machine does not fail the test.
    qInfo("10 MB read in %lld ms", static_cast<long long>(timer.elapsed()));
    QVERIFY(read.has_value());
    // The sizes match because each of these letters is one UTF-16 unit and one Windows-1250 byte.
    QCOMPARE(read->size(), size_t(text.size()));
    QCOMPARE(read->substr(0, 9), std::string("\xD8\x65\xF8icha, "));
  }
};

QTEST_MAIN(QtClipboardTest)
#include "qt_clipboard_test.moc"
