/*
 * Runs CheckStrings over the fixture's glossary and compares its findings, counts and written
 * reports with fixed results. The tests of matching rules go through FoundTerms, which reduces a
 * result to the reported terms; those of positions, counts, ignore rules and output read the whole
 * TCheckResult. Each test that checks strings builds its own glossary, so tests can run alone or
 * in any order. Ignore files are real files in a temporary folder, while the translated strings
 * stay in memory.
 */
#include "term_check/term_check.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/temp_folder.h"
#include "term_check/check_fixture.h"
#include "term_check/ignore_list.h"
#include "term_check/term_check.h"
#include "term_check/term_checker.h"

namespace {

// Looks only for the .dic file, before any test runs. That the dictionary also loads is asserted
// in the stem test, so a broken one fails there instead of being skipped.
const bool kHasDictionary = QFileInfo(TTermGlossary::DefaultDictionary() + ".dic").isFile();

// Checks one string with default options and an empty ignore list. The terms keep the order of the
// findings.
QStringList FoundTerms(const TTermGlossary& glossary, const TTranslatedString& s,
                       bool escapes = false) {
  const TCheckResult result = CheckStrings(glossary, FileOf({s}, escapes), {}, {});
  QStringList terms;
  for (const TFinding& f : result.Findings) terms << f.Term;
  return terms;
}

struct TCase {
  const char* Source;
  const char* Target;
  QStringList Expected;  // the terms reported
};

// The expected lists hold with or without the Czech dictionary, since this glossary takes the
// default one and the test is not skipped when it is missing. A new row must therefore not rely on
// stems alone.
TEST(TermCheck, FindsTermsWhoseTranslationIsMissing) {
  const TTermGlossary glossary(FixtureEntries(), FixtureSections());
  const TCase cases[] = {
      {"Attack with the Sword", "Zaútoč mečem", {}},
      {"Attack with the Sword", "Zaútoč sekerou", {"Sword"}},
      {"Defeat the Black Knight", "Poraz Černého rytíře", {}},
      {"Defeat the Black Knight", "Poraz rytíře", {"Black Knight"}},
      {"Defeat the Black Knight", "Poraz Černého", {"Black Knight"}},
      {"Combat", "Boj", {}},                              // "Bat" inside a word
      {"Cast Fire bolt", "Sešli ohnivou střelu", {}},     // the longer term wins
      {"Cast Fire bolt", "Sešli střelu", {"Fire bolt"}},  // "Fire" inside it is not matched
      {"Cast Fire bolt and Fire", "Sešli střelu", {"Fire bolt", "Fire"}},
      {"3 Health Potions", "3 lektvary zdraví", {}},  // English plural in the source
      {"3 Health Potions", "3 lahve", {"Health Potion"}},
      {"All Abilities", "Všechny schopnosti", {}},  // y -> ies
      {"The Potion's Health", "nic", {}},           // not the term's word order
      {"Buses", "Autobusy", {}},
      {"Raise the Shield", "Zvedni pavézu", {}},  // either translation satisfies
      {"Raise the Shield", "Zvedni meč", {"Shield"}},
      {"SWORD", "MEČ", {}},                   // case in both
      {"Sword", "mec", {"Sword"}},            // diacritics count
      {"Sword and sword", "Meč", {}},         // one is enough for both
      {"Sword and sword", "Nic", {"Sword"}},  // reported once
      {"Sword, Shield!", "Meč, štít!", {}},
      {"Black \u00A0\n Knight", "Černý  rytíř", {}},  // blank runs are one blank
      {"Talk to Jon", "Promluv s Jonovi", {}},        // the prefix rule
      {"My Lord", "Můj pána", {}},
      {"Jonathan", "nikdo", {}},                        // "Jon" inside a word
      {"Get +5 Armor now", "Získej +5 ke zbroji", {}},  // a term that starts with "+"
      {"Get x+5 Armor", "Získej", {}},                  // a letter touches it
      {"Empty", "Prázdný", {}},                         // no translation: no term
      {"Sword", "Mečoun", {}},                          // the safe side of the prefix rule
      {"Knight of Fire", "Rytíř ledu", {"Fire"}},
      {"", "Něco", {}},
      {"A Separator here", "Tady --", {}},  // no words: looked for as it is
      {"A Separator here", "Tady -", {"Separator"}},
  };
  for (const TCase& c : cases) {
    // A failed EXPECT does not end the loop, so the trace tells which pair of texts it belongs to.
    SCOPED_TRACE(c.Source + std::string(" / ") + c.Target);
    // QStringList compares in order: for "Cast Fire bolt and Fire" the result must be "Fire bolt"
    // and then "Fire".
    EXPECT_EQ(FoundTerms(glossary, Str(c.Source, c.Target)), c.Expected);
  }
}

TEST(TermCheck, ComparesAfterNfc) {
  const TTermGlossary glossary(FixtureEntries(), FixtureSections());
  // The target spells "č" as "c" plus the combining caron U+030C. NFC joins the two, giving
  // "mečem", which begins with "meč"; the plain "mecem" below has nothing to join and stays a
  // finding.
  EXPECT_TRUE(
      FoundTerms(glossary, Str("Sword", QString::fromUtf8("Zaútoč mec\u030Cem"))).isEmpty());
  EXPECT_EQ(FoundTerms(glossary, Str("Sword", "Zaútoč mecem")), QStringList{"Sword"});
}

TEST(TermCheck, EscapesCountAsBlanksInDelimitedText) {
  const TTermGlossary glossary(FixtureEntries(), FixtureSections());
  // The doubled backslash puts two characters in the text, a backslash and a letter, not a real
  // line break or tab. With the flag set, each pair counts as one blank, so the texts read "Black
  // Knight" and "Černý rytíř".
  EXPECT_TRUE(FoundTerms(glossary, Str("Black\\nKnight", "Černý\\trytíř"), true).isEmpty());
  EXPECT_EQ(FoundTerms(glossary, Str("Black\\nKnight", "Poraz ho"), true),
            QStringList{"Black Knight"});
  // Elsewhere the backslash is a character of its own, and "nKnight" a word.
  EXPECT_TRUE(FoundTerms(glossary, Str("Black\\nKnight", "Poraz ho"), false).isEmpty());
}

TEST(TermCheck, StemsFindFormsThePrefixRuleMisses) {
  if (!kHasDictionary) GTEST_SKIP() << "hunspell-cs is not installed";
  const TTermGlossary withDictionary(FixtureEntries(), FixtureSections());
  // A path with no dictionary behind it leaves this glossary with the prefix rule alone, whatever
  // is installed.
  const TTermGlossary without(FixtureEntries(), FixtureSections(), "/nonexistent/cs_CZ");
  // Both states are asserted first, because the comparison below proves something only when
  // exactly one glossary has stems.
  ASSERT_TRUE(withDictionary.HasDictionary());
  ASSERT_FALSE(without.HasDictionary());
  // "okem" is a form of "oko" that does not begin with it.
  EXPECT_TRUE(FoundTerms(withDictionary, Str("Look with one eye", "Pohlédni okem")).isEmpty());
  EXPECT_EQ(FoundTerms(without, Str("Look with one eye", "Pohlédni okem")), QStringList{"Eye"});
  // The prefix rule holds without the dictionary too.
  EXPECT_TRUE(FoundTerms(without, Str("Attack with the Sword", "Zaútoč mečem")).isEmpty());
}

TEST(TermCheck, FindingNamesTheStringAndEveryTranslation) {
  const TTermGlossary glossary(FixtureEntries(), FixtureSections());
  TTranslatedString s = Str("Raise the Shield", "Zvedni meč", 12);
  s.HasId = true;
  s.Id = "Items,Shield";
  s.Plural = 1;
  const TCheckResult result = CheckStrings(glossary, FileOf({s}), {}, {});
  // ASSERT rather than EXPECT: the next line indexes the list, and an empty one would be undefined
  // behaviour.
  ASSERT_EQ(result.Findings.size(), 1u);
  const TFinding& f = result.Findings[0];
  EXPECT_EQ(f.File, "test.po");
  EXPECT_EQ(f.Line, 12);
  EXPECT_EQ(f.Id, "Items,Shield");
  EXPECT_EQ(f.Plural, 1);
  // The two entries that differ in case make one finding, under the spelling of the first.
  EXPECT_EQ(f.Term, "Shield");
  ASSERT_EQ(f.Expected.size(), 2u);
  EXPECT_EQ(f.Expected[0].Translation, "Štít");
  EXPECT_EQ(f.Expected[0].Section, "Zbraně");
  EXPECT_EQ(f.Expected[1].Translation, "Pavéza");
  EXPECT_EQ(f.Expected[1].Section, "Staré");
  EXPECT_EQ(f.Source, "Raise the Shield");
}

TEST(TermCheck, SummaryCountsEveryString) {
  const TTermGlossary glossary(FixtureEntries(), FixtureSections());
  TTranslatedString fuzzy = Str("Sword", "Nic");
  fuzzy.State = TStringState::Fuzzy;
  TTranslatedString no = Str("Sword", "Sword");
  no.State = TStringState::NotToTranslate;
  // Has a good translation but the state Untranslated, to show that the state decides and not the
  // text.
  TTranslatedString fresh = Str("Sword", "Meč");
  fresh.State = TStringState::Untranslated;
  const TTranslatedFile file =
      FileOf({Str("Sword", "Meč"), Str("Sword", "  "), fuzzy, no, fresh, Str("Bat", "Nic")});
  // Of the six strings, the first and the last are checked (2), the blank target and `fresh` are
  // untranslated (2), and `fuzzy` and `no` are skipped (2). Only "Bat" gives a finding.
  TCheckResult r = CheckStrings(glossary, file, {}, {});
  EXPECT_EQ(r.Summary.Files, 1);
  EXPECT_EQ(r.Summary.Strings, 2);
  EXPECT_EQ(r.Summary.Untranslated, 2);
  EXPECT_EQ(r.Summary.Skipped, 2);
  EXPECT_EQ(r.Summary.Findings, 1);
  EXPECT_EQ(r.Summary.Sections, FixtureSections());
  TCheckOptions withFuzzy;
  withFuzzy.IncludeFuzzy = true;
  // The fuzzy string moves from skipped to checked, so 2 becomes 3 and 2 becomes 1, and its
  // missing "Meč" is the second finding.
  r = CheckStrings(glossary, file, withFuzzy, {});
  EXPECT_EQ(r.Summary.Strings, 3);
  EXPECT_EQ(r.Summary.Skipped, 1);
  EXPECT_EQ(r.Summary.Findings, 2);
}

TEST(TermCheck, IgnoreFileSilencesFindings) {
  TTempFolder folder;
  // One file covers the UTF-8 mark, a comment line, both line ends, and terms whose case differs
  // from the glossary's.
  WriteBytes(
      folder / "ignore.tsv",
      "\xEF\xBB\xBF# interface words\r\n*\tsword\r\nItems,Bat\tBAT\nRaise  the Shield\tShield\n");
  const TIgnoreList ignore = TIgnoreList::Read(QString::fromStdString(folder / "ignore.tsv"));
  const TTermGlossary glossary(FixtureEntries(), FixtureSections());
  TTranslatedString bat = Str("Bat", "Nic");
  bat.HasId = true;
  bat.Id = "Items,Bat";
  // Copied after HasId is set, so only the id differs. "Items,Bat2" begins with the ignored id and
  // must still be reported, as an id counts only in full.
  TTranslatedString otherBat = bat;
  otherBat.Id = "Items,Bat2";
  const TTranslatedFile file =
      FileOf({Str("Sword", "Nic"), bat, otherBat, Str("Raise  the Shield", "Nic"),
              Str("Raise the Shield", "Nic")});
  const TCheckResult r = CheckStrings(glossary, file, {}, ignore);
  // "*", the id, and the exact source text of a string without an id.
  EXPECT_EQ(r.Summary.Ignored, 3);
  ASSERT_EQ(r.Findings.size(), 2u);
  EXPECT_EQ(r.Findings[0].Id, "Items,Bat2");
  EXPECT_EQ(r.Findings[1].Source, "Raise the Shield");
}

TEST(TermCheck, BadIgnoreFileNamesFileAndLine) {
  TTempFolder folder;
  WriteBytes(folder / "bad.tsv", "*\tYes\nno tab here\n");
  // The byte E8 opens a three-byte UTF-8 sequence, and the line feed after it can't continue one,
  // so the file is not UTF-8.
  WriteBytes(folder / "latin.tsv", "*\t\xE8\n");
  for (const auto& [name, want] :
       {std::pair{"bad.tsv", "bad.tsv:2:"}, std::pair{"latin.tsv", "latin.tsv:"},
        std::pair{"missing.tsv", "missing.tsv:"}}) {
    SCOPED_TRACE(name);
    try {
      TIgnoreList::Read(QString::fromStdString(folder / name));
      // Reached only when Read returns; it records the failure without throwing, so the remaining
      // files are still tried.
      ADD_FAILURE() << "no error";
    } catch (const ETranslatedFileError& e) {
      EXPECT_NE(std::string(e.what()).find(want), std::string::npos) << e.what();
    }
  }
  // A folder in place of a file must raise the same error type.
  EXPECT_THROW(TIgnoreList::Read(QString::fromStdString(folder.Path)), ETranslatedFileError);
}

TEST(TermCheck, JsonLinesAndTsv) {
  const TTermGlossary glossary(FixtureEntries(), FixtureSections());
  // A real tab in the source and a real line feed in the target would break a column or a line if
  // either report wrote them raw.
  TTranslatedString s = Str("Raise the\tShield", "Zvedni\nmeč", 3);
  TCheckResult r = CheckStrings(glossary, FileOf({s}), {}, {});
  const QByteArray json = FindingsAsJsonLines({r}, r.Summary);
  // trimmed() drops the last line end, which would otherwise add an empty third piece. Splitting
  // at line feeds works because JSON writes the one inside the target as an escape.
  const QList<QByteArray> lines = json.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  const QJsonObject finding = QJsonDocument::fromJson(lines[0]).object();
  EXPECT_EQ(finding["term"].toString(), "Shield");
  // A string without an id or plural has null here, while the TSV row below leaves those columns
  // empty.
  EXPECT_TRUE(finding["id"].isNull());
  EXPECT_TRUE(finding["plural"].isNull());
  EXPECT_EQ(finding["line"].toInt(), 3);
  EXPECT_EQ(finding["target"].toString(), "Zvedni\nmeč");
  EXPECT_EQ(finding["expected"].toArray()[1].toObject()["section"].toString(), "Staré");
  const QJsonObject summary = QJsonDocument::fromJson(lines[1]).object()["summary"].toObject();
  EXPECT_EQ(summary["findings"].toInt(), 1);
  EXPECT_EQ(summary["sections"].toArray().size(), FixtureSections().size());

  const QString tsv = QString::fromUtf8(FindingsAsTsv({r}));
  // The row must keep the header's eight columns: the tab and the line feed come out as a
  // backslash and a letter, and the two translations share one column, parted by " | ".
  EXPECT_EQ(tsv,
            "file\tline\tid\tplural\tterm\texpected\tsource\ttarget\n"
            "test.po\t3\t\t\tShield\tŠtít (Zbraně) | Pavéza (Staré)\t"
            "Raise the\\tShield\tZvedni\\nmeč\n");
}

TEST(TermCheck, CancelStopsTheCheck) {
  const TTermGlossary glossary(FixtureEntries(), FixtureSections());
  // Set before the call, so even a single string must end in the exception and not in a result
  // that looks complete. Being const, the flag can only be read by the check.
  const std::atomic<bool> cancel{true};
  EXPECT_THROW(CheckStrings(glossary, FileOf({Str("Sword", "Nic")}), {}, {}, &cancel),
               ETranslatedCancelled);
}

}  // namespace
