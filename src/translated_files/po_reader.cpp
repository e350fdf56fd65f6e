// gettext PO: entries of msgctxt, msgid, msgid_plural and msgstr / msgstr[N], each keyword's
// string continued by the quoted strings on the lines below it. The header entry (the first
// entry, with an empty msgid) names the charset of every later entry.
#include <vector>

#include "translated_files/line_source.h"
#include "translated_files/po_strings.h"
#include "translated_files/read_support.h"
#include "translated_files/readers.h"

namespace translated {

namespace {

using po::TCharset;

// One keyword's string, kept as bytes in the file's own charset with escapes resolved; it is
// decoded only when the entry is emitted. Seen tells a missing keyword from an empty string: msgid
// "" has Seen true and Bytes empty.
struct TField {
  int Line = 0;
  bool Seen = false;
  std::string Bytes;
};

struct TEntry {
  TField Ctxt, Id, IdPlural;
  std::vector<TField> Strs;
  bool PluralForms = false;  // msgstr[N] rather than msgstr
  bool Fuzzy = false;
  bool Started() const { return Ctxt.Seen || Id.Seen; }
  // True from the first msgstr on, though msgstr[1] and later forms may still follow. What comes
  // next closes the entry: a blank line, a comment, msgctxt, msgid or the end of the file.
  bool Complete() const { return !Strs.empty(); }
};

// Gathers one entry at a time from the lines fed to Line and emits it once a later line shows that
// it has ended. Finish must be called after the last line, or an entry with no blank line or
// comment below it would be lost.
class TPoParser {
 public:
  TPoParser(const QString& path, TTextMark mark, const TTranslatedFile& file,
            TTranslatedStringSink& sink)
      : Path(path), Mark(mark), File(file), Sink(sink) {}
  void Line(std::string_view line, int number);
  void Finish(int lastLine);

 private:
  void Keyword(std::string_view word, std::string_view rest, int number);
  void Comment(std::string_view line);
  TField& Open(std::string_view word, int number);
  TField& OpenMsgstr(std::string_view word, int number);
  void StartEntry();
  void EndEntry();
  void ReadHeader(const TField& header);
  QString Text(const TField& field) const;
  void Emit();

  const QString& Path;
  TTextMark Mark;
  const TTranslatedFile& File;
  TTranslatedStringSink& Sink;
  TEntry Entry;
  TField* Current = nullptr;  // the field that a line holding only a string continues
  bool PendingFuzzy = false;
  bool FirstEntry = true;
  TCharset Charset = TCharset::Utf8;
};

void TPoParser::Line(std::string_view line, int number) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    // A blank line ends an entry only once it has a msgstr; between msgid and msgstr it merely
    // stops continuation strings.
    if (Entry.Complete()) EndEntry();
    Current = nullptr;
    return;
  }
  line.remove_prefix(start);
  if (line[0] == '#') return Comment(line);
  if (line[0] == '"') {
    if (!Current) Fail(Path, number, QStringLiteral("řetězec bez klíčového slova před ním"));
    const QString error = po::AppendQuoted(line, Current->Bytes);
    if (!error.isEmpty()) Fail(Path, number, error);
    return;
  }
  const size_t end = line.find_first_of(" \t\"");
  const std::string_view word = line.substr(0, end);
  const std::string_view rest =
      end == std::string_view::npos ? std::string_view() : line.substr(end);
  Keyword(word, rest, number);
}

void TPoParser::Keyword(std::string_view word, std::string_view rest, int number) {
  const size_t quote = rest.find_first_not_of(" \t");
  if (quote == std::string_view::npos || rest[quote] != '"') {
    const bool known = word == "msgctxt" || word == "msgid" || word == "msgid_plural" ||
                       word.starts_with("msgstr");
    Fail(Path, number,
         known
             ? QStringLiteral("za %1 chybí řetězec v uvozovkách").arg(QString::fromUtf8(word))
             : QStringLiteral("neočekávaný text „%1“").arg(QString::fromUtf8(word.substr(0, 40))));
  }
  TField& field = Open(word, number);
  field.Seen = true;
  field.Line = number;
  const QString error = po::AppendQuoted(rest.substr(quote), field.Bytes);
  if (!error.isEmpty()) Fail(Path, number, error);
  // Points into Entry, for a msgstr into the Strs vector, whose growth may move its elements; so
  // it is set anew after each Open.
  Current = &field;
}

TField& TPoParser::Open(std::string_view word, int number) {
  const auto fail = [&](const char* text) { Fail(Path, number, QString::fromUtf8(text)); };
  if (word == "msgctxt") {
    if (Entry.Complete()) EndEntry();
    if (Entry.Started()) fail("msgctxt uprostřed záznamu");
    StartEntry();
    return Entry.Ctxt;
  }
  if (word == "msgid") {
    if (Entry.Complete()) EndEntry();
    if (Entry.Id.Seen) fail("předchozí záznam nemá msgstr");
    // After a msgctxt the entry has already been started and has taken the fuzzy flag; a second
    // StartEntry would overwrite it with false.
    if (!Entry.Ctxt.Seen) StartEntry();
    return Entry.Id;
  }
  if (word == "msgid_plural") {
    if (!Entry.Id.Seen || Entry.IdPlural.Seen || Entry.Complete())
      fail("msgid_plural smí stát jen jednou, za msgid");
    return Entry.IdPlural;
  }
  if (word.starts_with("msgstr")) return OpenMsgstr(word, number);
  Fail(Path, number,
       QStringLiteral("neznámé klíčové slovo „%1“").arg(QString::fromUtf8(word.substr(0, 40))));
}

TField& TPoParser::OpenMsgstr(std::string_view word, int number) {
  const auto fail = [&](const char* text) { Fail(Path, number, QString::fromUtf8(text)); };
  if (!Entry.Id.Seen) fail("msgstr bez msgid");
  if (word == "msgstr") {
    if (Entry.IdPlural.Seen) fail("záznam s msgid_plural má mít msgstr[0], msgstr[1], …");
    if (Entry.Complete()) fail("druhý msgstr v jednom záznamu");
    return Entry.Strs.emplace_back();
  }
  std::string_view index = word.substr(6);
  // Eleven characters with the brackets leave at most nine digits, so N stays below 1000000000 and
  // fits the int that Emit casts it to. "[2]" becomes "2".
  const bool bracketed =
      index.size() > 2 && index.front() == '[' && index.back() == ']' && index.size() <= 11;
  index = bracketed ? index.substr(1, index.size() - 2) : std::string_view();
  size_t n = 0;
  for (const char c : index)
    n = c >= '0' && c <= '9' ? n * 10 + static_cast<size_t>(c - '0') : SIZE_MAX;
  if (!bracketed || n == SIZE_MAX)
    Fail(Path, number,
         QStringLiteral("neznámé klíčové slovo „%1“").arg(QString::fromUtf8(word.substr(0, 40))));
  if (!Entry.IdPlural.Seen) fail("msgstr[N] bez msgid_plural");
  // With two forms stored only msgstr[2] is accepted, so a form's position in Strs is its N, which
  // Emit relies on.
  if (n != Entry.Strs.size()) fail("tvary msgstr[N] nejdou po sobě od msgstr[0]");
  Entry.PluralForms = true;
  return Entry.Strs.emplace_back();
}

void TPoParser::StartEntry() {
  Entry.Fuzzy = PendingFuzzy;
  PendingFuzzy = false;
}

void TPoParser::Comment(std::string_view line) {
  // Comments stand above the entry they describe. One that follows a msgstr closes that entry
  // first; otherwise Started would still be true below and the next entry's flags would be
  // ignored.
  if (Entry.Complete()) EndEntry();
  Current = nullptr;
  if (line.starts_with("#~")) {
    PendingFuzzy = false;  // the flags of an obsolete entry
    return;
  }
  if (!line.starts_with("#,") || Entry.Started()) return;
  std::string_view flags = line.substr(2);
  while (!flags.empty()) {
    // For "#, c-format, fuzzy" the loop sees " c-format" and then " fuzzy"; a flag counts only
    // when the whole of it, trimmed, matches.
    const size_t comma = flags.find(',');
    std::string_view flag = flags.substr(0, comma);
    flags = comma == std::string_view::npos ? std::string_view() : flags.substr(comma + 1);
    const size_t a = flag.find_first_not_of(" \t"), b = flag.find_last_not_of(" \t");
    if (a != std::string_view::npos && flag.substr(a, b - a + 1) == "fuzzy") PendingFuzzy = true;
  }
}

// Emit reads Entry, so the reset comes after it. Current is cleared too, since it may point into
// the Strs just discarded.
void TPoParser::EndEntry() {
  Emit();
  Entry = TEntry();
  Current = nullptr;
}

void TPoParser::Finish(int lastLine) {
  if (Entry.Complete()) EndEntry();
  // Only an entry without a msgstr can be left here. The error names its msgid line, or the last
  // line when there was just a msgctxt.
  if (Entry.Started())
    Fail(Path, Entry.Id.Seen ? Entry.Id.Line : lastLine, QStringLiteral("záznam nemá msgstr"));
}

void TPoParser::ReadHeader(const TField& header) {
  std::string named;
  const std::optional<TCharset> charset = po::HeaderCharset(header.Bytes, named);
  if (!charset)
    Fail(Path, header.Line,
         QStringLiteral("znaková sada „%1“ se nečte (jen UTF-8, ISO-8859-2 a CP1250)")
             .arg(QString::fromLatin1(named.data(), static_cast<qsizetype>(named.size()))));
  // A mark at the file's start means UTF-8 bytes here (UTF-16 is already converted), so a header
  // naming ISO-8859-2 contradicts it. ASCII passes, being a subset of UTF-8.
  const bool unicode = *charset == TCharset::Utf8 || *charset == TCharset::Ascii;
  if (Mark != TTextMark::None && !unicode)
    Fail(Path, header.Line,
         QStringLiteral("soubor začíná značkou Unicode, hlavička však uvádí znakovou sadu „%1“")
             .arg(QString::fromLatin1(named.data(), static_cast<qsizetype>(named.size()))));
  Charset = *charset;
}

QString TPoParser::Text(const TField& field) const {
  std::optional<QString> text = po::Decode(field.Bytes, Charset);
  if (!text) {
    // Indexed by TCharset, so the names must keep the order of its enumerators.
    static const char* const kNames[] = {"UTF-8", "ASCII", "ISO-8859-2", "CP1250"};
    Fail(Path, field.Line,
         QStringLiteral("text neodpovídá znakové sadě %1")
             .arg(QString::fromLatin1(kNames[static_cast<int>(Charset)])));
  }
  return *std::move(text);
}

void TPoParser::Emit() {
  // Cleared for whatever entry comes first, so a header is never looked for later; a later entry
  // with an empty msgid and no msgctxt is dropped.
  const bool first = FirstEntry;
  FirstEntry = false;
  if (Entry.Id.Bytes.empty() && !Entry.Ctxt.Seen) {
    if (first) ReadHeader(Entry.Strs[0]);
    return;
  }
  const QString id = Entry.Ctxt.Seen ? Text(Entry.Ctxt) : QString();
  const QString source = Text(Entry.Id);
  const QString plural = Entry.IdPlural.Seen ? Text(Entry.IdPlural) : QString();
  // An entry with msgstr[0] to msgstr[2] gives three strings: the first paired with msgid, the
  // other two with msgid_plural.
  for (size_t n = 0; n < Entry.Strs.size(); ++n) {
    TTranslatedString s;
    s.Line = Entry.Strs[n].Line;
    s.HasId = Entry.Ctxt.Seen;
    s.Id = id;
    s.Plural = Entry.PluralForms ? static_cast<int>(n) : -1;
    s.Source = n == 0 ? source : plural;
    s.Target = Text(Entry.Strs[n]);
    // An empty target counts as untranslated even in a fuzzy entry.
    s.State = s.Target.isEmpty() ? TStringState::Untranslated
              : Entry.Fuzzy      ? TStringState::Fuzzy
                                 : TStringState::Translated;
    Sink.Take(File, std::move(s));
  }
}

}  // namespace

TTranslatedFile ReadPo(const QString& path, const std::atomic<bool>* cancel,
                       TTranslatedStringSink& sink) {
  TTranslatedFile file;
  file.Path = path;
  file.Format = TTranslatedFormat::Po;
  TLineSource lines(path, cancel);
  TPoParser parser(path, lines.Mark(), file, sink);
  std::string_view line;
  while (lines.Next(line)) {
    // TLineSource takes off only the LF. A CR left in place would count as text after the closing
    // quote and make CRLF files fail.
    if (line.ends_with('\r')) line.remove_suffix(1);
    parser.Line(line, lines.Number());
  }
  parser.Finish(lines.Number());
  return file;
}

}  // namespace translated
