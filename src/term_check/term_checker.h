// Checking the strings of a translated file already read: for each string, the terms found in
// its source whose translations its target lacks.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "term_check/ignore_list.h"
#include "term_check/term_glossary.h"

// Takes each finding as it is made.
using TFindingSink = std::function<void(TFinding&&)>;

class TTermChecker {
 public:
  explicit TTermChecker(const TTermGlossary& glossary);

  // Checks one string of `file`: its findings go to `sink`, their counts (and the ignored
  // ones') to `summary`.
  void Check(const TTranslatedString& s, const TTranslatedFile& file, const TIgnoreList& ignore,
             TCheckSummary& summary, const TFindingSink& sink);

 private:
  // Whether one of the group's translations stands in the target.
  bool Satisfied(uint32_t group, TTargetWords& targetWords, const QString& target);
  // The lower-cased words of an entry's translation, valid until the next call.
  const std::vector<std::u16string>& TranslationWords(uint32_t entry);
  TFinding MakeFinding(uint32_t group, const TTranslatedString& s, const QString& path);

  const TTermGlossary::TImpl& Glossary;
  TStemCache Stems;
  std::vector<std::u16string> Words;  // of the translation TranslationWords last gave
  std::unordered_map<std::string, QString> Sections;  // section names, shared
};

// Checks the strings of one file one at a time, as a reader hands them over, so that each can
// be freed once checked.
class TStringsCheck {
 public:
  // `glossary`, `options`, `ignore` and `sink` must outlive this check.
  TStringsCheck(const TTermGlossary& glossary, const TCheckOptions& options,
                const TIgnoreList& ignore, const TFindingSink& sink);

  // Counts `s` by its state and, when it is to be checked, hands its findings to the sink.
  void Take(const TTranslatedString& s, const TTranslatedFile& file);
  // The summary of the strings taken so far (Files = 1).
  const TCheckSummary& Summary() const { return Counts; }

 private:
  TTermChecker Checker;
  const TCheckOptions& Options;
  const TIgnoreList& Ignore;
  const TFindingSink& Sink;
  TCheckSummary Counts;
};

// Checks every string of `file`, handing each finding to `sink` as it is made (so that
// nothing piles up); the summary of the file (Files = 1).
TCheckSummary CheckStrings(const TTermGlossary& glossary, const TTranslatedFile& file,
                           const TCheckOptions& options, const TIgnoreList& ignore,
                           const TFindingSink& sink, const std::atomic<bool>* cancel = nullptr,
                           const std::function<void(TCheckProgress)>& progress = {});
// The same, keeping the findings in the result.
TCheckResult CheckStrings(const TTermGlossary& glossary, const TTranslatedFile& file,
                          const TCheckOptions& options, const TIgnoreList& ignore,
                          const std::atomic<bool>* cancel = nullptr,
                          const std::function<void(TCheckProgress)>& progress = {});
