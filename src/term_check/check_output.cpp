// The machine-readable forms of findings: JSON Lines and TAB-separated text.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "term_check/term_check.h"

namespace {

// The compact form adds no line breaks and JSON escapes those inside strings, so each object fills
// exactly one line.
QByteArray JsonLine(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject FindingObject(const TFinding& f) {
  QJsonArray expected;
  for (const TExpectedTranslation& e : f.Expected)
    expected.append(QJsonObject{{"translation", e.Translation}, {"section", e.Section}});
  // A missing id or a negative plural becomes null rather than dropping its key; plural 0 is a
  // real value. QJsonObject keeps keys sorted, so the output does not follow this order.
  return QJsonObject{
      {"file", f.File},
      {"line", f.Line},
      {"id", f.HasId ? QJsonValue(f.Id) : QJsonValue(QJsonValue::Null)},
      {"plural", f.Plural >= 0 ? QJsonValue(f.Plural) : QJsonValue(QJsonValue::Null)},
      {"term", f.Term},
      {"expected", expected},
      {"source", f.Source},
      {"target", f.Target},
  };
}

// TABs and line breaks as \t and \n, so that a text stays in its cell.
QString TsvField(QString text) {
  // The pair goes first: "a\r\nb" gives one \n, where replacing CR and LF singly would give two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  text.replace(u'\r', QStringLiteral("\\n"));
  text.replace(u'\n', QStringLiteral("\\n"));
  text.replace(u'\t', QStringLiteral("\\t"));
  return text;
}

}  // namespace

QByteArray FindingAsJsonLine(const TFinding& finding) { return JsonLine(FindingObject(finding)); }

QByteArray SummaryAsJsonLine(const TCheckSummary& total) {
  const QJsonObject summary{
      {"files", total.Files},
      {"strings", total.Strings},
      {"untranslated", total.Untranslated},
      {"skipped", total.Skipped},
      {"ignored", total.Ignored},
      {"findings", total.Findings},
      {"sections", QJsonArray::fromStringList(total.Sections)},
  };
  // Nested under "summary", so a reader can tell this line from a finding by its key.
  return JsonLine(QJsonObject{{"summary", summary}});
}

QByteArray FindingsAsJsonLines(const std::vector<TCheckResult>& results,
                               const TCheckSummary& total) {
  QByteArray out;
  for (const TCheckResult& result : results)
    for (const TFinding& f : result.Findings) out += FindingAsJsonLine(f);
  // The summary is the last line, and the only one when there are no findings.
  return out + SummaryAsJsonLine(total);
}

// The column order must match `fields` in FindingAsTsvRow.
QByteArray TsvHeader() { return "file\tline\tid\tplural\tterm\texpected\tsource\ttarget\n"; }

QByteArray FindingAsTsvRow(const TFinding& f) {
  QStringList expected;
  // Two translations give one cell such as "x (A) | y (B)".
  for (const TExpectedTranslation& e : f.Expected)
    expected << e.Translation + QStringLiteral(" (") + e.Section + u')';
  // Cells are escaped before the join, so only separators are real TABs. A missing id or plural
  // leaves its cell empty, which keeps the later columns in place.
  const QStringList fields{TsvField(f.File),
                           QString::number(f.Line),
                           f.HasId ? TsvField(f.Id) : QString(),
                           f.Plural >= 0 ? QString::number(f.Plural) : QString(),
                           TsvField(f.Term),
                           TsvField(expected.join(QStringLiteral(" | "))),
                           TsvField(f.Source),
                           TsvField(f.Target)};
  return (fields.join(u'\t') + u'\n').toUtf8();
}

// Without findings the header still comes out; totals are not part of this form.
QByteArray FindingsAsTsv(const std::vector<TCheckResult>& results) {
  QByteArray out = TsvHeader();
  for (const TCheckResult& result : results)
    for (const TFinding& f : result.Findings) out += FindingAsTsvRow(f);
  return out;
}
