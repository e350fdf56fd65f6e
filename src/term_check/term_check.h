// The term check: every string of a translated file whose source holds a glossary term as
// whole words while its translation holds none of that term's translations (Czech word forms
// through Hunspell stems and the prefix rule). Building the terms and checking run off the GUI
// thread; nothing here touches widgets.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "translated_files/translated_file.h"

// One glossary entry as the check sees it (Unicode).
struct TCheckEntry {
  QString Orig;
  QString Tran;
  QString Section;  // the section's Name
};

struct TExpectedTranslation {
  QString Translation;
  QString Section;
};

struct TFinding {
  QString File;
  int Line = 0;
  bool HasId = false;
  QString Id;
  int Plural = -1;  // -1: none
  QString Term;     // the glossary's Orig as written in the glossary
  std::vector<TExpectedTranslation> Expected;
  QString Source;
  QString Target;
};

struct TCheckSummary {
  int Files = 0;
  long long Strings = 0;  // strings checked
  long long Untranslated = 0;
  long long Skipped = 0;  // fuzzy, not to translate
  long long Ignored = 0;
  long long Findings = 0;
  QStringList Sections;  // the sections checked, by Name
};

struct TCheckOptions {
  bool IncludeFuzzy = false;
  QString IgnoreFile;  // --ignore FILE; empty: none
  TTranslatedReadOptions Read;
};

// The terms of the checked sections, indexed; the Czech dictionary when it is installed.
// Immutable once built, so one instance can serve several checks on several threads.
class TTermGlossary {
 public:
  // `entries` in the glossary's order; `sections` the Names of the sections checked.
  TTermGlossary(std::vector<TCheckEntry> entries, QStringList sections);
  ~TTermGlossary();
  bool HasDictionary() const;  // false: only the prefix rule applies
  const QStringList& Sections() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
  friend class TTermChecker;
};

struct TCheckProgress {
  long long Done = 0;   // strings done
  long long Total = 0;  // strings in the file
};

struct TCheckResult {
  std::vector<TFinding> Findings;  // in file order
  TCheckSummary Summary;           // of this file alone (Files = 1)
};

// Checks one file; raises ETranslatedFileError (the file cannot be read or parsed, or the
// ignore file cannot) or ETranslatedCancelled when `cancel` is set. `progress` is called from
// the checking thread now and then.
TCheckResult CheckTranslatedFile(const TTermGlossary& glossary, const QString& path,
                                 const TCheckOptions& options,
                                 const std::atomic<bool>* cancel = nullptr,
                                 const std::function<void(TCheckProgress)>& progress = {});

// The machine-readable forms, exactly as `trelvana --check --json` / `--tsv` print them for
// these results (one file each, then the total summary).
QByteArray FindingsAsJsonLines(const std::vector<TCheckResult>& results,
                               const TCheckSummary& total);
QByteArray FindingsAsTsv(const std::vector<TCheckResult>& results);
