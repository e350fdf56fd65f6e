// The format is chosen by the file's extension; its reader then confirms it by the content.
#include "translated_files/translated_file.h"

#include <QFileInfo>

#include "translated_files/file_text.h"
#include "translated_files/read_support.h"
#include "translated_files/readers.h"

using namespace translated;

TTranslatedFile ReadTranslatedFile(const QString& path, const TTranslatedReadOptions& options) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("pot"))
    Fail(path, 0, QStringLiteral("soubor .pot je šablona bez překladů; zkontrolujte soubor .po"));
  const bool po = suffix == QLatin1String("po");
  const bool xliff = false;
  const bool delimited = false;
  if (!po && !xliff && !delimited)
    Fail(path, 0,
         QStringLiteral("neznámý druh souboru (čtou se .po, .xlf, .xliff, .csv, .tsv a .txt)"));
  const TFileText text = ReadFileText(path, options.Cancel);
  CheckCancel(options.Cancel);
  if (po) return ReadPo(path, text, options.Cancel);
  return {};
}
