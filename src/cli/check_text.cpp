/*
 * Turns a finding and a summary into plain lines for a person to read. The id, source and target
 * go through OneLine, so however long or broken over lines they are, each stays on the line it was
 * given; the file name, term and translations are put as they are.
 */
#include "cli/check_text.h"

#include <QStringList>

namespace {

constexpr qsizetype kShownText = 100;

// One line: control characters and blank runs as one space, cut with "…".
QString OneLine(const QString& text) {
  // Cut first: a text may be megabytes long, and only its start is shown.
  QString line = text.left(kShownText * 4).simplified();
  for (QChar& c : line)
    if (c.category() == QChar::Other_Control) c = u' ';
  // The mark counts towards the limit: a line of 120 becomes 99 characters and the mark, 100 in
  // all.
  if (line.size() > kShownText) line = line.left(kShownText - 1) + QChar(0x2026);
  return line;
}

}  // namespace

QString FindingAsText(const TFinding& f) {
  QString place = f.File + u':' + QString::number(f.Line);
  if (f.HasId) place += u' ' + OneLine(f.Id);
  // A negative number stands for no plural; 0 is shown, as [0].
  if (f.Plural >= 0) place += QStringLiteral(" [%1]").arg(f.Plural);
  QStringList expected;
  for (const TExpectedTranslation& e : f.Expected)
    expected << e.Translation + QStringLiteral(" (") + e.Section + u')';
  return place + u'\n' + QStringLiteral("  ") + f.Term + QStringLiteral(" → ") +
         expected.join(QStringLiteral(" | ")) + u'\n' + QStringLiteral("  zdroj:  ") +
         OneLine(f.Source) + u'\n' + QStringLiteral("  překlad: ") + OneLine(f.Target) + u'\n';
}

QString SummaryAsText(const QString& label, const TCheckSummary& s) {
  return QStringLiteral(
             "%1: řetězců zkontrolováno %2, nepřeloženo %3, přeskočeno %4, ignorováno %5, "
             "nálezů %6; sekce: %7\n")
      .arg(label)
      .arg(s.Strings)
      .arg(s.Untranslated)
      .arg(s.Skipped)
      .arg(s.Ignored)
      .arg(s.Findings)
      .arg(s.Sections.join(QStringLiteral(", ")));
}
