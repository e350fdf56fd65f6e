// When a word of a target stands for a word of a translation: the same word, the prefix rule
// (for words the dictionary does not know, or forms it lists apart), or a Hunspell stem they
// share. Words are compared lower-cased (term_text::LowerWords).
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class Hunspell;

// Equal; or the shorter has 3 letters or more and begins the longer; or the shorter has 4 or
// more and the longer begins with all of it but at most its last 2 letters.
bool PrefixRuleHolds(std::u16string_view a, std::u16string_view b);

// One Hunspell handle. Hunspell is not safe to call from two threads at once, so every call
// holds a lock; each check keeps its own stem cache, so the lock is taken once per new word.
class THunspellDictionary {
 public:
  // `base`: the dictionary's path without ".aff" / ".dic"; not loaded when either is missing.
  explicit THunspellDictionary(const QString& base);
  ~THunspellDictionary();
  bool Loaded() const { return Handle != nullptr; }
  // The stems of a word (UTF-8), as the dictionary gives them; none when it is not loaded.
  std::vector<std::string> Stems(const std::string& word) const;

 private:
  std::unique_ptr<Hunspell> Handle;
  mutable std::mutex Lock;
};

// The stems of words, asked once per word; one per check, used by one thread.
class TStemCache {
 public:
  explicit TStemCache(const THunspellDictionary& dictionary) : Dictionary(dictionary) {}
  // Numbers of the stems of the lower-cased `word`, sorted; empty for a word the dictionary
  // does not know.
  const std::vector<int>& StemsOf(const std::u16string& word);
  bool Enabled() const { return Dictionary.Loaded(); }

 private:
  const THunspellDictionary& Dictionary;
  std::unordered_map<std::u16string, std::vector<int>> Words;
  std::unordered_map<std::u16string, int> StemNumbers;
};

// Whether target word `word` stands for translation word `wanted` (both lower-cased).
bool WordsMatch(const std::u16string& word, const std::u16string& wanted, TStemCache& stems);

// The lower-cased words of one target, each word's stems asked for once. A long target is
// also indexed by its distinct words' first two letters (which any two words the prefix rule
// joins share) and stems, so that looking for many terms in it does not walk it for each.
struct TTargetWords {
  static constexpr size_t kLong = 64;  // words

  explicit TTargetWords(std::vector<std::u16string> words)
      : Words(std::move(words)), Stems(Words.size(), nullptr) {}
  std::vector<std::u16string> Words;
  std::vector<const std::vector<int>*> Stems;  // null: not asked yet

  struct TIndex {
    std::vector<uint32_t> DistinctOf;              // by position
    std::vector<uint32_t> First;                   // by distinct word: its first position
    std::vector<std::vector<uint32_t>> Positions;  // by distinct word
    std::unordered_map<std::u16string, std::vector<uint32_t>> ByStart;  // distinct words
    std::unordered_map<int, std::vector<uint32_t>> ByStem;              // distinct words
  };
  std::unique_ptr<TIndex> Index;  // made for a long target when first needed
};

// Whether the words of a translation stand in the target's words one after another.
bool WordsInTarget(const std::vector<std::u16string>& translation, TTargetWords& target,
                   TStemCache& stems);
