/*
 * Checks how inflected Czech words are matched: the rule on shared beginnings, the splitting and
 * case folding of texts, and the search for a translation's words in a target. WordsMatch compares
 * two words with the help of a TStemCache, and WordsInTarget looks for a whole run of them. A
 * dictionary at a path that does not exist leaves the rule on beginnings to decide, so such tests
 * need no installed hunspell-cs.
 */
#include "term_check/word_forms.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <thread>

#include "term_check/term_check.h"
#include "term_check/term_text.h"

namespace {

std::u16string U(const char* utf8) { return QString::fromUtf8(utf8).toStdU16String(); }

TEST(WordForms, PrefixRule) {
  const struct {
    const char *A, *B;
    bool Match;
  } cases[] = {
      {"rytíř", "rytíře", true},     {"jon", "jonovi", true},   {"pán", "pána", true},
      {"zorgoth", "zorgotha", true}, {"rytire", "rytíř", true}, {"meč", "meč", true},
      {"rytíř", "rybář", false},     {"meč", "mec", false},     {"pán", "pan", false},
      {"me", "meč", false},          {"ab", "ab", true},        {"dům", "domu", false},
      {"meče", "meči", true},        {"luk", "lukem", true},    {"luk", "lék", false},
  };
  // Inflection changes the end of a word, so a common beginning counts: rytire and rytíř share
  // "ryt" and match, while meč and mec share just "me" and do not. Equal words match even when
  // short, as "ab" shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " / " + c.B);
    EXPECT_EQ(PrefixRuleHolds(U(c.A), U(c.B)), c.Match);
    EXPECT_EQ(PrefixRuleHolds(U(c.B), U(c.A)), c.Match);
  }
}

TEST(WordForms, TargetWordsLowerCasedAsTheCodePageDoes) {
  EXPECT_EQ(term_text::LowerWords(U("MEČ, Černý-RYTÍŘ!")),
            (std::vector<std::u16string>{U("meč"), U("černý"), U("rytíř")}));
  // A letter the code page lacks keeps its case.
  EXPECT_EQ(term_text::LowerWords(U("ΣΩ")), std::vector<std::u16string>{U("ΣΩ")});
}

TEST(WordForms, MatchTextFoldsOnlyAToZAndBlankRuns) {
  // The blank, tab and no-break space between the words become one blank, and the ends are
  // trimmed; ý and í stay small.
  EXPECT_EQ(term_text::MatchText(QString::fromUtf8("  Černý \t\u00A0rytíř\n")), U("ČERNý RYTíř"));
  EXPECT_EQ(term_text::MatchTextCp1250("  black\t knight "), U("BLACK KNIGHT"));
}

TEST(WordForms, WordsStandOneAfterAnother) {
  const THunspellDictionary none("/nonexistent/cs_CZ");
  TStemCache stems(none);
  TTargetWords target({U("poraz"), U("černého"), U("rytíře")});
  EXPECT_TRUE(WordsInTarget({U("černý"), U("rytíř")}, target, stems));
  EXPECT_FALSE(WordsInTarget({U("rytíř"), U("černý")}, target, stems));
  // Both words occur, but černého stands between them.
  EXPECT_FALSE(WordsInTarget({U("poraz"), U("rytíř")}, target, stems));
  // An empty translation counts as not found.
  EXPECT_FALSE(WordsInTarget({}, target, stems));
}

// A long target is looked in through its index; the answers must be those of a walk over it.
TEST(WordForms, LongTargetsAnswerAsAWalkDoes) {
  const THunspellDictionary dictionary(TTermGlossary::DefaultDictionary());
  const std::vector<std::u16string> vocabulary = {
      U("poraz"), U("černého"), U("rytíře"), U("okem"),  U("meč"), U("ab"),   U("a"),
      U("mečem"), U("oko"),     U("rytíř"),  U("černý"), U("pán"), U("pána"), U("x")};
  std::vector<std::u16string> words;
  // Steps of 7 through 14 words would visit just two of them; i / 5 moves the start on every five
  // words, so the whole vocabulary occurs: i = 4 gives 28 % 14 = 0, i = 5 gives 36 % 14 = 8.
  for (size_t i = 0; i < 150; ++i) words.push_back(vocabulary[(i * 7 + i / 5) % vocabulary.size()]);
  const THunspellDictionary none("/nonexistent/cs_CZ");
  for (const THunspellDictionary* d : {&dictionary, &none}) {
    TStemCache stems(*d);
    TTargetWords target(words);
    for (const std::u16string& first : vocabulary) {
      for (const std::u16string& second : vocabulary) {
        for (const std::vector<std::u16string>& translation :
             {std::vector<std::u16string>{first}, std::vector<std::u16string>{first, second}}) {
          bool walked = false;
          for (size_t start = 0; start + translation.size() <= words.size() && !walked; ++start) {
            size_t k = 0;
            // The walk uses the same WordsMatch as its measure, so the comparison holds whether or
            // not the dictionary loaded.
            while (k < translation.size() && WordsMatch(words[start + k], translation[k], stems))
              ++k;
            walked = k == translation.size();
          }
          SCOPED_TRACE(QString::fromStdU16String(first + u' ' + second).toStdString());
          EXPECT_EQ(WordsInTarget(translation, target, stems), walked);
        }
      }
    }
  }
}

TEST(WordForms, HunspellStemsAreSharedAcrossThreads) {
  const THunspellDictionary dictionary(TTermGlossary::DefaultDictionary());
  if (!dictionary.Loaded()) GTEST_SKIP() << "hunspell-cs is not installed";
  // Stems are asked from several checks at once; each has its own cache over one handle.
  std::vector<std::thread> threads;
  std::atomic<int> matched{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      TStemCache stems(dictionary);
      for (int i = 0; i < 200; ++i) {
        // Both forms share just "ok" with oko, so the match has to come from the stems.
        const std::u16string word = i % 2 ? U("okem") : U("oka");
        if (WordsMatch(word, U("oko"), stems)) ++matched;
      }
    });
  }
  // The lambdas hold references to locals of this test, and the count is final after the joins.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(matched.load(), 800);
}

}  // namespace
