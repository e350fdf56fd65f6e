// Checking the strings of a translated file already read: for each string, the terms found in
// its source whose translations its target lacks.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "term_check/ignore_list.h"
#include "term_check/term_glossary.h"

class TTermChecker {
 public:
  explicit TTermChecker(const TTermGlossary& glossary);

  // Checks one string of `file` and adds its findings (or the ignored ones) to `result`.
  void Check(const TTranslatedString& s, const TTranslatedFile& file, const TIgnoreList& ignore,
             TCheckResult& result);

 private:
  // Whether one of the group's translations stands in the target.
  bool Satisfied(uint32_t group, TTargetWords& targetWords, const QString& target);
  const std::vector<std::u16string>& TranslationWords(uint32_t entry);
  TFinding MakeFinding(uint32_t group, const TTranslatedString& s, const QString& path) const;

  const TTermGlossary::TImpl& Glossary;
  TStemCache Stems;
  std::unordered_map<uint32_t, std::vector<std::u16string>> Words;  // by entry
};

// Checks every string of `file`, counting them into the summary (Files = 1).
TCheckResult CheckStrings(const TTermGlossary& glossary, const TTranslatedFile& file,
                          const TCheckOptions& options, const TIgnoreList& ignore,
                          const std::atomic<bool>* cancel = nullptr,
                          const std::function<void(TCheckProgress)>& progress = {});
