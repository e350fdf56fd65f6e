#include "cli/check_command.h"

#include <cstring>
#include <memory>
#include <vector>

#include "cli/check_text.h"
#include "cli/lookup_glossary.h"
#include "platform_core/cp1250.h"
#include "term_check/ignore_list.h"
#include "term_check/master_entries.h"
#include "term_check/term_check.h"

namespace {

const char kNoDictionary[] =
    "trelvana: český slovník Hunspellu (%1.dic, balíček hunspell-cs) není nainstalován: tvary "
    "slov se poznají jen podle začátku slova\n";

void PutError(TOutput& err, const std::string& line) {
  err.Put("trelvana: " + line + "\n");
  err.Flush();
}

void Add(TCheckSummary& total, const TCheckSummary& s) {
  total.Files += s.Files;
  total.Strings += s.Strings;
  total.Untranslated += s.Untranslated;
  total.Skipped += s.Skipped;
  total.Ignored += s.Ignored;
  total.Findings += s.Findings;
}

TCheckOptions CheckOptionsOf(const TCliOptions& options) {
  TCheckOptions check;
  check.IncludeFuzzy = options.IncludeFuzzy;
  check.IgnoreFile = QString::fromStdString(options.IgnoreFile);
  check.Read.Columns = QString::fromStdString(options.Columns);
  return check;
}

// One file's findings as they are done, in the form asked for; the table for people adds the
// file's summary.
void PutResult(TOutput& out, const TCliOptions& options, const std::string& file,
               const TCheckResult& result) {
  for (const TFinding& f : result.Findings) {
    if (options.Json)
      out.Put(FindingAsJsonLine(f).toStdString());
    else if (options.Tsv)
      out.Put(FindingAsTsvRow(f).toStdString());
    else
      out.Put(FindingAsText(f).toStdString());
  }
  if (!options.Json && !options.Tsv)
    out.Put(SummaryAsText(QString::fromStdString(file), result.Summary).toStdString());
}

// The total after the last file: JSON's summary object; the summary line on standard error
// beside TSV, which stays a table; a total line for people when there were several files.
void PutTotal(TOutput& out, TOutput& err, const TCliOptions& options, const TCheckSummary& total) {
  if (options.Json) {
    out.Put(SummaryAsJsonLine(total).toStdString());
  } else if (options.Tsv) {
    out.Flush();
    err.Put(SummaryAsText(QStringLiteral("Celkem"), total).toStdString());
  } else if (options.Files.size() > 1) {
    const QString label = QStringLiteral("Celkem (souborů: %1)").arg(options.Files.size());
    out.Put(SummaryAsText(label, total).toStdString());
  }
}

}  // namespace

int RunCheck(const TCliOptions& options, const TProgramFolder& folder, TOutput& out, TOutput& err) {
  const TCheckOptions check = CheckOptionsOf(options);
  std::unique_ptr<TLookupGlossary> loaded;
  try {
    // Read once before the glossary, so that a bad ignore file costs no load.
    if (!check.IgnoreFile.isEmpty()) TIgnoreList::Read(check.IgnoreFile);
    loaded = std::make_unique<TLookupGlossary>(folder, options);
  } catch (const std::exception& e) {
    PutError(err, e.what());
    return 2;
  }
  QStringList sections;
  for (const std::string& name : loaded->EnabledSections())
    sections << QString::fromStdString(cp1250::ToUtf8(name));
  const TMasterEntries entries(loaded->Master());
  const TTermGlossary glossary(entries, sections);
  if (!glossary.HasDictionary()) {
    err.Put(QString::fromUtf8(kNoDictionary).arg(TTermGlossary::DefaultDictionary()).toStdString());
    err.Flush();
  }

  int status = 0;
  TCheckSummary total;
  total.Sections = sections;
  if (options.Tsv) out.Put(TsvHeader().toStdString());
  for (const std::string& file : options.Files) {
    try {
      const TCheckResult result =
          CheckTranslatedFile(glossary, QString::fromStdString(file), check);
      Add(total, result.Summary);
      PutResult(out, options, file, result);
    } catch (const ETranslatedFileError& e) {
      out.Flush();
      PutError(err, e.what());
      status = 2;
    }
  }
  PutTotal(out, err, options, total);
  out.Flush();
  if (const int error = out.WriteError()) {
    PutError(err, std::string("standard output: ") + std::strerror(error));
    return 2;
  }
  if (status == 0 && total.Findings > 0) status = 1;
  return status;
}
