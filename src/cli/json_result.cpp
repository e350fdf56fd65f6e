/*
 * Writes a lookup's answer straight to the output as one line of JSON. The entries and the options
 * are built as Qt documents and put whole, while the normal form and the query go through
 * PutEscaped in pieces. PutJsonResult writes the outer braces, keys and commas by hand, so its
 * keys have to stay in alphabetical order there to match the sorted keys Qt writes inside.
 */
#include "cli/json_result.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>

#include "platform_core/cp1250.h"
#include "search/search.h"

namespace {

// The most bytes put at once, so that a long string is never copied whole.
constexpr size_t kPieceBytes = size_t{1} << 14;

QString FromCp1250(std::string_view text) { return QString::fromStdString(cp1250::ToUtf8(text)); }

void PutCompact(TOutput& out, const QJsonDocument& document) {
  const QByteArray json = document.toJson(QJsonDocument::Compact);
  out.Put(std::string_view(json.constData(), static_cast<size_t>(json.size())));
}

QJsonArray Entries(const TLookupGlossary& glossary, const TSearchResult& result) {
  const TMaster& master = glossary.Master();
  QJsonArray entries;
  // Exact holds indexes into Found, not positions in the master, and has to be ascending for this
  // single pass. With Found {40, 41, 57} and Exact {0, 2} the first and third entries are marked;
  // an index out of order would leave itself and those after it unmarked.
  size_t nextExact = 0;
  for (size_t f = 0; f < result.Found.size(); ++f) {
    const bool exact = nextExact < result.Exact.size() && result.Exact[nextExact] == f;
    if (exact) ++nextExact;
    const uint32_t pos = result.Found[f];
    entries.append(QJsonObject{{"source", FromCp1250(master.Orig(pos))},
                               {"translation", FromCp1250(master.Tran(pos))},
                               {"section", FromCp1250(master.Sect(pos))},
                               {"exact", exact}});
  }
  return entries;
}

QJsonObject UsedOptions(const TLookupGlossary& glossary) {
  const SearchOptions& used = glossary.Options();
  QJsonArray sections;
  for (const std::string& name : glossary.EnabledSections()) sections.append(FromCp1250(name));
  return {{"source", used.OrigSearch},
          {"translation", used.TranSearch},
          {"mode", used.FullTextSearch ? "contains" : "prefix"},
          {"sections", sections}};
}

// The JSON escape of a byte below 0x80, or nothing when it stands for itself.
std::string_view Escape(unsigned char c, char (&hex)[7]) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      // Bytes of 0x80 and above pass here as well, so UTF-8 characters go out unescaped.
      if (c >= 0x20) return {};
      std::copy_n("\\u00", 4, hex);
      hex[4] = "0123456789abcdef"[c >> 4];
      hex[5] = "0123456789abcdef"[c & 15];
      return {hex, 6};
  }
}

// The characters of `utf8` without the quotes.
void PutEscaped(TOutput& out, std::string_view utf8) {
  char hex[7] = {};
  size_t run = 0;  // the start of the bytes not yet put
  for (size_t i = 0; i < utf8.size(); ++i) {
    const std::string_view escape = Escape(static_cast<unsigned char>(utf8[i]), hex);
    if (escape.empty() && i - run < kPieceBytes) continue;
    out.Put(utf8.substr(run, i - run));
    if (!escape.empty()) out.Put(escape);
    // A byte that only ended a full piece has not been put and starts the next one; an escaped
    // byte is stepped over. For a"b the puts are a, the escape and, after the loop, b.
    run = escape.empty() ? i : i + 1;
  }
  out.Put(utf8.substr(run));
}

}  // namespace

void PutJsonString(TOutput& out, std::string_view utf8) {
  out.Put("\"");
  PutEscaped(out, utf8);
  out.Put("\"");
}

void PutJsonResult(TOutput& out, std::string_view utf8, std::string_view boxText,
                   const TLookupGlossary& glossary, const TSearchResult& result) {
  out.Put("{\"entries\":");
  PutCompact(out, QJsonDocument(Entries(glossary, result)));
  // The normal form in Windows-1250 pieces, each turned into UTF-8 on its own: the escaped
  // bytes are all ASCII, so no piece cuts a character.
  out.Put(",\"normal\":\"");
  // An empty box text makes no round, and the value stays "".
  for (size_t at = 0; at < boxText.size(); at += kPieceBytes)
    PutEscaped(out, cp1250::ToUtf8(NormalForm(boxText.substr(at, kPieceBytes))));
  out.Put("\",\"options\":");
  PutCompact(out, QJsonDocument(UsedOptions(glossary)));
  out.Put(",\"query\":");
  PutJsonString(out, utf8);
  out.Put("}\n");
}

std::string JsonError(size_t line, const std::string& message) {
  QByteArray json = QJsonDocument(QJsonObject{{"line", static_cast<qint64>(line)},
                                              {"error", QString::fromStdString(message)}})
                        .toJson(QJsonDocument::Compact);
  json.append('\n');
  return json.toStdString();
}
