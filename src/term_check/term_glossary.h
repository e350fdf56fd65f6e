// What a TTermGlossary holds, for the checker.
#pragma once

#include <memory>

#include "term_check/term_check.h"
#include "term_check/term_index.h"
#include "term_check/word_forms.h"

struct TTermGlossary::TImpl {
  TImpl(std::unique_ptr<TCheckEntryView> owned, const TCheckEntryView& entries,
        QStringList sections, const QString& dictionary)
      : Owned(std::move(owned)),
        Entries(entries),
        Index(entries),
        Dictionary(dictionary),
        Sections(std::move(sections)) {}

  std::unique_ptr<TCheckEntryView> Owned;  // the entries when they were handed over as copies
  const TCheckEntryView& Entries;
  TTermIndex Index;
  THunspellDictionary Dictionary;
  QStringList Sections;
};
