#include "cli/check_command.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/check_text.h"
#include "cli/lookup_glossary.h"
#include "cli/section_choice.h"
#include "platform_core/cp1250.h"
#include "term_check/ignore_list.h"
#include "term_check/master_entries.h"
#include "term_check/term_check.h"
#include "term_check/term_checker.h"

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

// One finding in the form asked for.
std::string FindingText(const TCliOptions& options, const TFinding& f) {
  if (options.Json) return FindingAsJsonLine(f).toStdString();
  if (options.Tsv) return FindingAsTsvRow(f).toStdString();
  return FindingAsText(f).toStdString();
}

// Output held back until it may be written, in blocks, so that it is never copied whole to
// grow.
class THeldText {
 public:
  void Put(std::string_view text) {
    if (Blocks.empty() || Blocks.back().size() + text.size() > kBlockBytes)
      Blocks.emplace_back().reserve(std::max(kBlockBytes, text.size()));
    Blocks.back().append(text);
  }
  // Writes it all out and forgets it.
  void MoveTo(TOutput& out) {
    for (std::string& block : Blocks) {
      out.Put(block);
      std::string().swap(block);
    }
    Blocks.clear();
  }
  void Clear() { Blocks.clear(); }

 private:
  static constexpr size_t kBlockBytes = size_t{1} << 16;
  std::vector<std::string> Blocks;
};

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

// One run: the glossary loaded first; its terms indexed and the dictionary loaded when the
// first string has been read. Each file's strings are checked as they are read and freed once
// checked; its findings are held until the whole file has been read, so that a file that cannot
// be read or parsed reports nothing but its error.
class TCheckRun : private TTranslatedStringSink {
 public:
  TCheckRun(const TCliOptions& options, TOutput& out, TOutput& err)
      : Options(options), Check(CheckOptionsOf(options)), Out(out), Err(err) {}

  // False once the error is told.
  bool Load(const TProgramFolder& folder) {
    try {
      // Read before the glossary, so that a bad ignore file costs no load.
      if (!Check.IgnoreFile.isEmpty()) Ignore = TIgnoreList::Read(Check.IgnoreFile);
      Loaded = std::make_unique<TLookupGlossary>(folder, Options);
    } catch (const std::exception& e) {
      PutError(Err, e.what());
      return false;
    }
    for (const std::string& name : Loaded->EnabledSections())
      Total.Sections << QString::fromStdString(cp1250::ToUtf8(name));
    NoteLeftOut(Loaded->LeftOutSections(), Loaded->EnabledSections().size(), Err);
    return true;
  }

  // False when the file cannot be read or parsed (the error is told).
  bool CheckFile(const std::string& path) {
    const QString name = QString::fromStdString(path);
    FileCheck.reset();
    try {
      ReadTranslatedStrings(name, Check.Read, *this);
    } catch (const ETranslatedFileError& e) {
      FileCheck.reset();
      Held.Clear();
      Out.Flush();
      PutError(Err, e.what());
      return false;
    }
    if (!FileCheck) StartFile();
    const TCheckSummary summary = FileCheck->Summary();
    FileCheck.reset();
    TellMissingDictionary();
    Held.MoveTo(Out);
    Add(Total, summary);
    if (!Options.Json && !Options.Tsv) Out.Put(SummaryAsText(name, summary).toStdString());
    return true;
  }

  const TCheckSummary& Summary() const { return Total; }

 private:
  void Take(const TTranslatedFile& file, TTranslatedString&& s) override {
    if (!FileCheck) StartFile();
    FileCheck->Take(s, file);
  }

  void StartFile() {
    if (!Glossary) {
      Entries = std::make_unique<TMasterEntries>(Loaded->Master());
      Glossary = std::make_unique<TTermGlossary>(*Entries, Total.Sections);
    }
    FileCheck.emplace(*Glossary, Check, Ignore, HoldFinding);
  }

  // Once, after the first file that was read whole.
  void TellMissingDictionary() {
    if (Told || Glossary->HasDictionary()) return;
    Told = true;
    Err.Put(QString::fromUtf8(kNoDictionary).arg(TTermGlossary::DefaultDictionary()).toStdString());
    Err.Flush();
  }

  const TCliOptions& Options;
  const TCheckOptions Check;
  TOutput& Out;
  TOutput& Err;
  TIgnoreList Ignore;
  std::unique_ptr<TLookupGlossary> Loaded;
  std::unique_ptr<TMasterEntries> Entries;
  std::unique_ptr<TTermGlossary> Glossary;
  THeldText Held;
  const TFindingSink HoldFinding = [this](TFinding&& f) { Held.Put(FindingText(Options, f)); };
  std::optional<TStringsCheck> FileCheck;
  bool Told = false;
  TCheckSummary Total;
};

}  // namespace

int RunCheck(const TCliOptions& options, const TProgramFolder& folder, TOutput& out, TOutput& err) {
  TCheckRun run(options, out, err);
  if (!run.Load(folder)) return 2;
  int status = 0;
  if (options.Tsv) out.Put(TsvHeader().toStdString());
  for (const std::string& file : options.Files)
    if (!run.CheckFile(file)) status = 2;
  PutTotal(out, err, options, run.Summary());
  out.Flush();
  if (const int error = out.WriteError()) {
    PutError(err, std::string("standard output: ") + std::strerror(error));
    return 2;
  }
  if (status == 0 && run.Summary().Findings > 0) status = 1;
  return status;
}
