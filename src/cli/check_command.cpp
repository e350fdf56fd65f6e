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

// The table for people: each file's findings and summary as it is done, then the total.
void PutText(TOutput& out, const TCheckResult& result) {
  for (const TFinding& f : result.Findings) out.Put(FindingAsText(f).toStdString());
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
  std::vector<TCheckResult> results;
  TCheckSummary total;
  total.Sections = sections;
  for (const std::string& file : options.Files) {
    try {
      TCheckResult result = CheckTranslatedFile(glossary, QString::fromStdString(file), check);
      Add(total, result.Summary);
      if (!options.Json && !options.Tsv) {
        PutText(out, result);
        out.Put(SummaryAsText(QString::fromStdString(file), result.Summary).toStdString());
      }
      results.push_back(std::move(result));
    } catch (const ETranslatedFileError& e) {
      out.Flush();
      PutError(err, e.what());
      status = 2;
    }
  }
  if (options.Json) {
    out.Put(FindingsAsJsonLines(results, total).toStdString());
  } else if (options.Tsv) {
    out.Put(FindingsAsTsv(results).toStdString());
    err.Put(SummaryAsText(QStringLiteral("Celkem"), total).toStdString());
  } else if (options.Files.size() > 1) {
    out.Put(SummaryAsText(QStringLiteral("Celkem (souborů: %1)").arg(options.Files.size()), total)
                .toStdString());
  }
  out.Flush();
  if (const int error = out.WriteError()) {
    PutError(err, std::string("standard output: ") + std::strerror(error));
    return 2;
  }
  if (status == 0 && total.Findings > 0) status = 1;
  return status;
}
