// The check window's table model on its own: the filter's letters, cells of Unicode texts, and
// sorting and filtering of enough findings that rows are made and filtered in parts on threads.
#include <QTest>

#include <string>
#include <vector>

#include "MainU/findings_model.h"
#include "MainU/shown_text.h"

namespace {

// Finding i: term "t<i mod 1000>", target holding "x" for every seventh, line i + 1.
std::vector<TFinding> ManyFindings(int count) {
  std::vector<TFinding> findings;
  for (int i = 0; i < count; ++i) {
    TFinding f;
    f.File = QStringLiteral("/a/game.po");
    f.Line = i + 1;
    f.Term = QStringLiteral("t%1").arg(i % 1000);  // each term 70 times
    f.Expected = {{QStringLiteral("Meč"), QStringLiteral("Předměty")}};
    f.Source = QStringLiteral("source %1").arg(i);
    f.Target = i % 7 == 0 ? QStringLiteral("x%1").arg(i) : QStringLiteral("cíl");
    findings.push_back(f);
  }
  return findings;
}

std::vector<int> Lines(const TFindingsModel& model) {
  std::vector<int> lines;
  for (int row = 0; row < model.rowCount(); ++row) lines.push_back(model.FindingAt(row)->Line);
  return lines;
}

}  // namespace

class FindingsModelTest : public QObject {
  Q_OBJECT

 private slots:
  void texts();
  void manyFindingsSortAndFilterInOrder();
};

void FindingsModelTest::texts() {
  const struct {
    QString Text, Folded, Shown;
  } cases[] = {
      {QString::fromUtf8("ME\u010c"), QString::fromUtf8("me\u010d"), QString::fromUtf8("ME\u010c")},
      {QString::fromUtf8("MEC\u030c"), QString::fromUtf8("me\u010d"),
       QString::fromUtf8("MEC\u030c")},
      {QString::fromUtf8("a\tb\x01\x7f"), QString::fromUtf8("a\tb\x01\x7f"),
       QString::fromUtf8("a\u2409b\u2401\u2421")},
  };
  for (const auto& c : cases) {
    QCOMPARE(FoldedForFilter(c.Text), c.Folded);
    QCOMPARE(ShownUnicodeText(c.Text), c.Shown);
  }
  const QString longText(kShownCellChars + 5, QLatin1Char('a'));
  QCOMPARE(ShownUnicodeText(longText), QString(kShownCellChars - 1, QLatin1Char('a')) + u'…');
  TFinding f;
  f.File = QStringLiteral("/x/y/game.po");
  f.Line = 12;
  f.HasId = true;
  f.Id = QStringLiteral("Items,Sword");
  f.Plural = 1;
  f.Expected = {{"Meč", "Předměty"}, {"Čepel", "Kouzla"}};
  QCOMPARE(FindingPlace(f), QStringLiteral("game.po:12 Items,Sword [1]"));
  QCOMPARE(ExpectedText(f), QStringLiteral("Meč (Předměty) | Čepel (Kouzla)"));
}

void FindingsModelTest::manyFindingsSortAndFilterInOrder() {
  const int count = 70000;  // several parts
  std::vector<TFinding> findings = ManyFindings(count);
  std::vector<TFindingRow> rows = MakeFindingRows(findings);
  QCOMPARE(rows.size(), size_t(count));
  QCOMPARE(rows[65001].Shown[1], QStringLiteral("t1"));
  QCOMPARE(rows[65000].Shown[0], QStringLiteral("game.po:65001"));
  TFindingsModel model;
  model.SetFindings(std::move(findings), std::move(rows));
  model.SetFilter(QStringLiteral("X"));
  std::vector<int> expected;
  for (int i = 0; i < count; i += 7) expected.push_back(i + 1);
  QCOMPARE(Lines(model), expected);
  // Turned round by Místo, then narrowed: still in the order shown.
  model.sort(0, Qt::DescendingOrder);
  std::reverse(expected.begin(), expected.end());
  QCOMPARE(Lines(model), expected);
  model.SetFilter(QStringLiteral("x700"));
  QCOMPARE(Lines(model), (std::vector<int>{7008, 7001, 701}));
  model.SetFilter(QString());
  QCOMPARE(model.rowCount(), count);
  // By term, sorted in parts and merged: as one sort of every finding, ties in file order.
  model.sort(1, Qt::AscendingOrder);
  std::vector<std::pair<QString, int>> byTerm;
  for (int i = 0; i < count; ++i) byTerm.emplace_back(QStringLiteral("t%1").arg(i % 1000), i + 1);
  std::stable_sort(byTerm.begin(), byTerm.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> termOrder;
  for (const auto& entry : byTerm) termOrder.push_back(entry.second);
  QCOMPARE(Lines(model), termOrder);
  // A cancelled making gives no rows.
  std::atomic<bool> cancel{true};
  QVERIFY(MakeFindingRows(ManyFindings(100), &cancel).empty());
}

QTEST_MAIN(FindingsModelTest)
#include "findings_model_test.moc"
