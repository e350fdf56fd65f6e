// The grid's cells: what they paint for control characters and very long terms, and that the
// copied translation stays the stored term.
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

#include "ListService/ordering.h"
#include "MainU/found_model.h"
#include "MainU/shown_text.h"
#include "platform/qt_cp1250.h"

class FoundModelTest : public QObject {
  Q_OBJECT

 private slots:
  void shownText_data();
  void shownText();
  void megabyteOfNulPaintsBounded();
};

void FoundModelTest::shownText_data() {
  QTest::addColumn<QByteArray>("term");  // Windows-1250
  QTest::addColumn<QString>("shown");
  const QString as1999 = QString(kShownCellChars - 1, QChar('a'));
  QTest::newRow("plain Czech") << QByteArray("K\xF9\xF2 \x9E") << QStringLiteral("Kůň ž");
  QTest::newRow("controls") << QByteArray("a\x01\tb\x1F\x7F", 6) << QStringLiteral("a␁␉b␟␡");
  QTest::newRow("NUL") << QByteArray("x\0y", 3) << QStringLiteral("x␀y");
  QTest::newRow("longest uncut") << QByteArray(kShownCellChars, 'a')
                                 << QString(kShownCellChars, QChar('a'));
  QTest::newRow("one more is cut")
      << QByteArray(kShownCellChars + 1, 'a') << as1999 + QStringLiteral("…");
  QTest::newRow("cut before a control")
      << QByteArray(kShownCellChars - 1, 'a') + "\x02\x02" << as1999 + QStringLiteral("…");
}

void FoundModelTest::shownText() {
  QFETCH(QByteArray, term);
  QFETCH(QString, shown);
  QCOMPARE(ShownCellText({term.constData(), static_cast<size_t>(term.size())}), shown);
}

// A term of a megabyte of NUL bytes paints a bounded, visible text; Ctrl+C's source, CellText,
// is the whole term.
void FoundModelTest::megabyteOfNulPaintsBounded() {
  const std::string nuls(1 << 20, '\0');
  std::string mixed(1 << 20, ' ');
  for (size_t i = 0; i < mixed.size(); ++i)
    mixed[i] = static_cast<char>(i % 33 == 32 ? 127 : i % 33);
  const TTLarray lists{
      {"S", "S", "s.txt", "", {{nuls, mixed, "", "S"}, {"Horse", "K\xF9\xF2", "", "S"}}}};
  const TMaster master = BuildMaster(lists, {true});
  TFoundModel model(master);
  model.ShowFound({0, 1});

  for (int column = 0; column < 2; ++column) {
    const QString shown = model.index(0, column).data().toString();
    QCOMPARE(shown.size(), kShownCellChars);
    QVERIFY(shown.endsWith(QChar(0x2026)));
    for (const QChar c : shown) QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7F, "control");
  }
  QCOMPARE(model.index(0, 0).data().toString().first(3), QStringLiteral("␀␀␀"));
  QCOMPARE(model.CellText(0, 0), nuls);
  QCOMPARE(model.CellText(0, 1), mixed);
  QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Kůň"));

  // The painting itself; the time is a figure, not a check.
  QTableView view;
  view.setModel(&model);
  view.resize(400, 200);
  QElapsedTimer timer;
  timer.start();
  QVERIFY(!view.grab().isNull());
  qInfo("grid with two 1 MB control-character terms painted in %lld ms", timer.elapsed());
}

QTEST_MAIN(FoundModelTest)
#include "found_model_test.moc"
