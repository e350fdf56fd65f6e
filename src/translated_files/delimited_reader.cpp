// Delimited text (CSV, TSV, TXT): records with RFC 4180 quoting, the separator found from the
// first record. UTF-8 (with or without a mark), UTF-16 with a mark, else Windows-1250.
#include <vector>

#include "platform_core/cp1250.h"
#include "translated_files/delimited_columns.h"
#include "translated_files/read_support.h"
#include "translated_files/readers.h"

namespace translated {

namespace {

// Line is where the record starts, which may be well above its last line when a quoted field holds
// line breaks.
struct TRecord {
  int Line = 0;
  std::vector<std::string> Fields;
};

// Reads forward through the text once. Path and text are referred to, not copied, so both must
// outlive the reader, and the separator must be set before the first Next.
class TRecordReader {
 public:
  TRecordReader(const QString& path, std::string_view text) : Path(path), Text(text) {}
  void SetSeparator(char separator) { Separator = separator; }
  // The next record that holds anything; false at the end of the text.
  bool Next(TRecord& record);

 private:
  bool AtLineEnd() const { return Pos >= Text.size() || Text[Pos] == '\n' || Text[Pos] == '\r'; }
  void SkipLineEnd();
  void Quoted(std::string& field, int startLine);
  void Unquoted(std::string& field);

  const QString& Path;
  std::string_view Text;
  char Separator = ',';
  size_t Pos = 0;
  int Line = 1;
};

// Takes CR LF as one line end, and a lone CR or LF as one too. At the end of the text nothing is
// skipped and just the line number grows.
void TRecordReader::SkipLineEnd() {
  if (Pos < Text.size() && Text[Pos] == '\r') ++Pos;
  if (Pos < Text.size() && Text[Pos] == '\n') ++Pos;
  ++Line;
}

// Starts with Pos on the opening quote and adds the text between quotes piece by piece. A doubled
// quote becomes one and the loop goes on, so "a""b"x yields a"bx. `startLine` is the line of the
// opening quote, kept for the error because Line moves on inside the field.
void TRecordReader::Quoted(std::string& field, int startLine) {
  ++Pos;
  for (;;) {
    const size_t quote = Text.find('"', Pos);
    if (quote == std::string_view::npos)
      Fail(Path, startLine, QStringLiteral("uvozovky otevřené zde se do konce souboru neuzavřou"));
    const std::string_view part = Text.substr(Pos, quote - Pos);
    // CR LF is counted at its LF. A CR at the end of the part is followed by a quote, so it is a
    // line end by itself.
    for (size_t i = 0; i < part.size(); ++i)
      if (part[i] == '\n' || (part[i] == '\r' && (i + 1 == part.size() || part[i + 1] != '\n')))
        ++Line;
    field.append(part);
    Pos = quote + 1;
    if (Pos >= Text.size() || Text[Pos] != '"') break;
    field += '"';
    ++Pos;
  }
  Unquoted(field);  // what stands between the closing quote and the separator is kept
}

void TRecordReader::Unquoted(std::string& field) {
  const size_t start = Pos;
  while (Pos < Text.size() && Text[Pos] != Separator && Text[Pos] != '\n' && Text[Pos] != '\r')
    ++Pos;
  field.append(Text.substr(start, Pos - start));
}

bool TRecordReader::Next(TRecord& record) {
  for (;;) {
    while (Pos < Text.size() && AtLineEnd()) SkipLineEnd();
    if (Pos >= Text.size()) return false;
    // Set after the empty lines are skipped, so it names the line the record really starts on.
    record.Line = Line;
    record.Fields.clear();
    bool any = false;
    for (;;) {
      std::string& field = record.Fields.emplace_back();
      if (Pos < Text.size() && Text[Pos] == '"') {
        Quoted(field, Line);
      } else {
        Unquoted(field);
      }
      any = any || !field.empty();
      // A separator always opens another field, even at the end of the text: "a," gives "a" and an
      // empty field.
      if (Pos < Text.size() && Text[Pos] == Separator) {
        ++Pos;
        continue;
      }
      SkipLineEnd();
      break;
    }
    if (any) return true;  // a row of empty fields is no string
  }
}

// TAB if the first record holds one outside quotes, else ';' if it does, else ','.
char FindSeparator(std::string_view text) {
  // Skips leading line ends as Next does, so that both look at the same line.
  const size_t start = text.find_first_not_of("\r\n");
  bool quoted = false, semicolon = false;
  for (size_t i = start == std::string_view::npos ? text.size() : start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // A doubled quote flips this twice and leaves it as it was. Separators and line ends inside
      // quotes are passed over.
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '\t') {
      // TAB wins even after a semicolon was seen, so "a;b" TAB "c" is split at the TAB.
      return '\t';
    } else if (c == ';') {
      semicolon = true;
    } else if (c == '\n' || c == '\r') {
      break;
    }
  }
  return semicolon ? ';' : ',';
}

QString Decode(std::string_view bytes, bool utf8) {
  if (utf8) return Utf8Text(bytes);
  // Windows-1250 gives one UTF-16 unit per byte, so the size is known beforehand and the loop
  // fills every place left uninitialized.
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes)
    *out++ = QChar(static_cast<char16_t>(cp1250::ToUnicode(static_cast<uint8_t>(c))));
  return text;
}

// Gives an empty string for column -1 (no id) and for a row too short to have the column.
QString Field(const TRecord& record, int column, bool utf8) {
  return column >= 0 && static_cast<size_t>(column) < record.Fields.size()
             ? Decode(record.Fields[static_cast<size_t>(column)], utf8)
             : QString();
}

// The lines that hold something: at least as many as the file has records, so that the strings
// kept are never moved while the file is read.
size_t CountFilledLines(std::string_view text) {
  // A record starts at the beginning of a line that is not empty, so none is missed. Line breaks
  // inside quotes can only raise the count: a field quoted over two filled lines counts as 2.
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if ((i == 0 || text[i - 1] == '\n' || text[i - 1] == '\r') && text[i] != '\n' &&
        text[i] != '\r')
      ++count;
  return count;
}

}  // namespace

TTranslatedFile ReadDelimited(const QString& path, const TFileText& text,
                              const TTranslatedReadOptions& options, TTranslatedStringSink& sink) {
  TTranslatedFile file;
  file.Path = path;
  file.Format = TTranslatedFormat::Delimited;
  file.EscapesAreBlanks = true;
  // A mark settles the encoding, as UTF-16 has already been converted to UTF-8. Without one, a
  // single ill-formed sequence makes the whole file Windows-1250, so one file is not decoded in
  // two ways.
  const bool utf8 =
      text.Mark != TTextMark::None || FirstBadUtf8(text.Bytes) == std::string_view::npos;
  TRecordReader reader(path, text.Bytes);
  reader.SetSeparator(FindSeparator(text.Bytes));
  sink.Expect(CountFilledLines(text.Bytes));
  TRecord record;
  if (!reader.Next(record)) return file;
  QStringList first;
  for (const std::string& field : record.Fields) first.push_back(Decode(field, utf8));
  const TColumns columns = ChooseColumns(path, first, options.Columns);
  bool hasTarget = false;
  size_t strings = 0;
  // Without a header row `record` still holds the first row, which must be taken as a string; with
  // one, the next record is read over it.
  for (bool more = !columns.HeaderRow || reader.Next(record); more; more = reader.Next(record)) {
    // Looks at the cancel flag once in 4096 records.
    if ((++strings & 0xFFF) == 0) CheckCancel(options.Cancel);
    hasTarget = hasTarget || static_cast<size_t>(columns.Target) < record.Fields.size();
    TTranslatedString s;
    s.Line = record.Line;
    s.HasId = columns.Id >= 0;
    s.Id = Field(record, columns.Id, utf8);
    s.Source = Field(record, columns.Source, utf8);
    s.Target = Field(record, columns.Target, utf8);
    s.State = s.Target.isEmpty() ? TStringState::Untranslated : TStringState::Translated;
    sink.Take(file, std::move(s));
  }
  // One row that reaches the target column is enough. A file with only a header row has no strings
  // and is no error. The message counts columns from 1, so Target 1 is shown as 2.
  if (strings > 0 && !hasTarget)
    Fail(path, 0,
         QStringLiteral("žádný řádek nemá sloupec %1 s překladem").arg(columns.Target + 1));
  return file;
}

}  // namespace translated
