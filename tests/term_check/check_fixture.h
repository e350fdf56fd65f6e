// A small glossary and in-memory translated files for the term check's tests.
#pragma once

#include <QString>

#include <vector>

#include "term_check/term_check.h"

// Supplies a fixed glossary, its section names and small builders that turn source and target
// texts into a translated file held in memory. Tests depend on the rows and their order: "Shield"
// and "shield" stand in different sections, so one finding carries both translations, first "Štít"
// and then "Pavéza". "Empty" has no translation at all, and the one of "Separator" has no letters.
inline std::vector<TCheckEntry> FixtureEntries() {
  return {
      {"Sword", "Meč", "Zbraně"},
      {"Shield", "Štít", "Zbraně"},
      {"Black Knight", "Černý rytíř", "Postavy"},
      {"Knight", "Rytíř", "Postavy"},
      {"Bat", "Netopýr", "Zvířata"},
      {"Eye", "Oko", "Postavy"},
      {"Fire bolt", "Ohnivá střela", "Kouzla"},
      {"Fire", "Oheň", "Kouzla"},
      {"Health Potion", "Lektvar zdraví", "Předměty"},
      {"Ability", "Schopnost", "Rozhraní"},
      {"Jon", "Jon", "Postavy"},
      {"Lord", "Pán", "Postavy"},
      {"Bus", "Autobus", "Předměty"},
      {"+5 Armor", "+5 ke zbroji", "Předměty"},
      {"Empty", "", "Rozhraní"},
      {"Separator", "--", "Rozhraní"},
      {"shield", "Pavéza", "Staré"},
  };
}

inline QStringList FixtureSections() {
  return {"Zbraně", "Postavy", "Zvířata", "Kouzla", "Předměty", "Rozhraní", "Staré"};
}

// Sets no id, plural or state; a test that needs one sets it on the returned string.
inline TTranslatedString Str(const QString& source, const QString& target, int line = 1) {
  TTranslatedString s;
  s.Line = line;
  s.Source = source;
  s.Target = target;
  return s;
}

inline TTranslatedFile FileOf(std::vector<TTranslatedString> strings, bool escapes = false) {
  TTranslatedFile file;
  file.Path = "test.po";
  file.EscapesAreBlanks = escapes;
  file.Strings = std::move(strings);
  return file;
}
