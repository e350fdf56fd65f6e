/*
 * Builds Qt JSON objects for a result or an error and turns each into one line through Line.
 * Glossary text and the normal form are Windows-1250 and pass through FromCp1250, while the query
 * and the error message are UTF-8 already. QJsonObject keeps its keys sorted, so the order written
 * here is not the order printed.
 */
#include "cli/json_result.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "platform_core/cp1250.h"

namespace {

QString FromCp1250(std::string_view text) { return QString::fromStdString(cp1250::ToUtf8(text)); }

std::string Line(const QJsonObject& object) {
  // Compact output has no line breaks and those inside strings are escaped, so the LF added below
  // is the only one.
  QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
  json.append('\n');
  return json.toStdString();
}

}  // namespace

std::string JsonResult(const std::string& utf8, const std::string& boxText,
                       const TLookupGlossary& glossary, const TSearchResult& result) {
  const SearchOptions& used = glossary.Options();
  QJsonArray sections;
  for (const std::string& name : glossary.EnabledSections()) sections.append(FromCp1250(name));
  QJsonObject options{{"source", used.OrigSearch},
                      {"translation", used.TranSearch},
                      {"mode", used.FullTextSearch ? "contains" : "prefix"},
                      {"sections", sections}};

  const TMaster& master = glossary.Master();
  QJsonArray entries;
  size_t nextExact = 0;
  for (size_t f = 0; f < result.Found.size(); ++f) {
    // Exact holds places in Found, not master positions, and must ascend for this single pass.
    // With Found {40, 41, 57} and Exact {1}, only f = 1 is marked.
    const bool exact = nextExact < result.Exact.size() && result.Exact[nextExact] == f;
    if (exact) ++nextExact;
    const uint32_t pos = result.Found[f];
    entries.append(QJsonObject{{"source", FromCp1250(master.Orig(pos))},
                               {"translation", FromCp1250(master.Tran(pos))},
                               {"section", FromCp1250(master.Sect(pos))},
                               {"exact", exact}});
  }
  return Line({{"query", QString::fromStdString(utf8)},
               {"normal", FromCp1250(NormalForm(boxText))},
               {"options", options},
               {"entries", entries}});
}

std::string JsonError(size_t line, const std::string& message) {
  // QJsonValue has no constructor for size_t, and without the cast the call would be ambiguous.
  return Line({{"line", static_cast<qint64>(line)}, {"error", QString::fromStdString(message)}});
}
