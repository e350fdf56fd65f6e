// The format is chosen by the file's extension; its reader then confirms it by the content.
#include "translated_files/translated_file.h"

#include <QFileInfo>

#include "translated_files/file_text.h"
#include "translated_files/read_support.h"
#include "translated_files/readers.h"

using namespace translated;

namespace {

// Keeps every string, for ReadTranslatedFile.
class TStringsKept : public TTranslatedStringSink {
 public:
  void Expect(size_t strings) override { Strings.reserve(strings); }
  // The file argument is not needed here: ReadTranslatedFile gets the file as a return value.
  void Take(const TTranslatedFile&, TTranslatedString&& s) override {
    Strings.push_back(std::move(s));
  }
  std::vector<TTranslatedString> Strings;
};

}  // namespace

// Runs the streaming read with a sink that stores everything, then moves the strings into the
// file. An exception passes straight through, so no partial list is returned.
TTranslatedFile ReadTranslatedFile(const QString& path, const TTranslatedReadOptions& options) {
  TStringsKept kept;
  TTranslatedFile file = ReadTranslatedStrings(path, options, kept);
  file.Strings = std::move(kept.Strings);
  return file;
}

TTranslatedFile ReadTranslatedStrings(const QString& path, const TTranslatedReadOptions& options,
                                      TTranslatedStringSink& sink) {
  // The part after the last dot, lower-cased: "cs.PO" is read as PO, "cs.po.txt" as delimited
  // text.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("pot"))
    Fail(path, 0, QStringLiteral("soubor .pot je šablona bez překladů; zkontrolujte soubor .po"));
  const bool po = suffix == QLatin1String("po");
  const bool xliff = suffix == QLatin1String("xlf") || suffix == QLatin1String("xliff");
  const bool delimited = suffix == QLatin1String("csv") || suffix == QLatin1String("tsv") ||
                         suffix == QLatin1String("txt");
  if (!po && !xliff && !delimited)
    Fail(path, 0,
         QStringLiteral("neznámý druh souboru (čtou se .po, .xlf, .xliff, .csv, .tsv a .txt)"));
  // Comes before ReadFileText because ReadPo opens the path itself and reads it in pieces; loading
  // it here would hold the whole file in memory for nothing.
  if (po) return ReadPo(path, options.Cancel, sink);
  const TFileText text = ReadFileText(path, options.Cancel);
  // A cancel set during the read is noticed before any parsing starts.
  CheckCancel(options.Cancel);
  if (text.Bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
    // Nothing but blanks: no strings (a PO file of blanks has none by its own rules).
    TTranslatedFile empty;
    empty.Path = path;
    // Without a root element there is no version to read, so 1.2 stands for either kind of XLIFF.
    empty.Format = xliff ? TTranslatedFormat::Xliff12 : TTranslatedFormat::Delimited;
    empty.EscapesAreBlanks = delimited;
    return empty;
  }
  if (xliff) return ReadXliff(path, text, options.Cancel, sink);
  return ReadDelimited(path, text, options, sink);
}
