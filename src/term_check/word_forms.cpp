/*
 * Decides whether a translation's words stand in a target, comparing word pairs by the cheap
 * prefix rule and then by shared dictionary stems. Stem lists live in a TStemCache, and a target
 * keeps plain pointers into it, so the cache must outlive the target. Short targets are scanned
 * from each position; long ones get an index on first use that narrows the places to try, while
 * TargetWordMatches still makes the decision in both. Without a loaded dictionary the prefix rule
 * alone decides.
 */
#include "term_check/word_forms.h"

#include <hunspell/hunspell.hxx>

#include <QFileInfo>

#include <algorithm>

#include "term_check/term_text.h"

// "hrad" and "hradu" match by the first prefix test; "žena" and "ženy" by the second, as "ženy"
// begins with "že". Unequal words that match have at least their first two letters in common, and
// the ByStart index relies on that: a looser rule here would make long targets miss matches that
// short ones find.
bool PrefixRuleHolds(std::u16string_view a, std::u16string_view b) {
  if (a == b) return true;
  const std::u16string_view shorter = a.size() <= b.size() ? a : b;
  const std::u16string_view longer = a.size() <= b.size() ? b : a;
  if (shorter.size() >= 3 && longer.starts_with(shorter)) return true;
  return shorter.size() >= 4 && longer.starts_with(shorter.substr(0, shorter.size() - 2));
}

THunspellDictionary::THunspellDictionary(const QString& base) {
  const QString aff = base + ".aff";
  const QString dic = base + ".dic";
  if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile()) return;
  Handle = std::make_unique<Hunspell>(aff.toLocal8Bit().constData(), dic.toLocal8Bit().constData());
  // Words are handed over as UTF-8; a dictionary in another code page would not understand them.
  if (Handle->get_dict_encoding() != "UTF-8") Handle.reset();
}

// Defined here because unique_ptr needs the complete Hunspell type to delete it, and the header
// only declares that class.
THunspellDictionary::~THunspellDictionary() = default;

std::vector<std::string> THunspellDictionary::Stems(const std::string& word) const {
  if (!Handle) return {};
  const std::lock_guard<std::mutex> hold(Lock);
  return Handle->stem(word);
}

// The returned reference stays valid while the cache lives: entries are not erased, and an
// unordered_map does not move its elements when it grows. An unknown word is stored with an empty
// list, so it is not looked up again.
const std::vector<int>& TStemCache::StemsOf(const std::u16string& word) {
  if (const auto known = Words.find(word); known != Words.end()) return known->second;
  const QString text = QString::fromStdU16String(word);
  std::vector<std::string> stems = Dictionary.Stems(text.toStdString());
  // Proper names stand capitalised in the dictionary.
  if (stems.empty() && !text.isEmpty())
    stems = Dictionary.Stems((text.left(1).toUpper() + text.mid(1)).toStdString());
  std::vector<int> numbers;
  for (const std::string& stem : stems) {
    std::u16string lower = QString::fromStdString(stem).toStdU16String();
    for (char16_t& c : lower) c = term_text::LowerCp1250(c);
    // A new stem gets the map's size before the insertion as its number: 0, 1, 2 and so on.
    // Numbers can be compared only within one cache.
    const auto [it, added] = StemNumbers.try_emplace(lower, static_cast<int>(StemNumbers.size()));
    numbers.push_back(it->second);
  }
  // ShareOne needs ascending order. Duplicates arise when two stems differ only in capitals.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return Words.emplace(word, std::move(numbers)).first->second;
}

namespace {

// Walks both sorted lists once, moving past the smaller number: for {1, 4, 7} and {2, 4} it passes
// 1, then 2, and meets at 4.
bool ShareOne(const std::vector<int>& a, const std::vector<int>& b) {
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) return true;
    a[i] < b[j] ? ++i : ++j;
  }
  return false;
}

// Target word `k` against `wanted`: the prefix rule first, the stems only where it fails.
bool TargetWordMatches(TTargetWords& target, size_t k, const std::u16string& wanted,
                       TStemCache& stems) {
  if (PrefixRuleHolds(target.Words[k], wanted)) return true;
  if (!stems.Enabled()) return false;
  if (!target.Stems[k]) target.Stems[k] = &stems.StemsOf(target.Words[k]);
  // A target word without stems cannot share one, so the wanted word is not looked up for it. The
  // second StemsOf call may add to the cache without harming the stored pointer.
  return !target.Stems[k]->empty() && ShareOne(*target.Stems[k], stems.StemsOf(wanted));
}

// The index of a long target: its distinct words, their positions, first letters and stems.
void IndexTarget(TTargetWords& target, TStemCache& stems) {
  auto index = std::make_unique<TTargetWords::TIndex>();
  // The keys are views into target.Words, which must not change while this map is in use. For the
  // words "a b a", DistinctOf becomes {0, 1, 0}, First {0, 1} and Positions {{0, 2}, {1}}.
  std::unordered_map<std::u16string_view, uint32_t> distinct;
  for (size_t k = 0; k < target.Words.size(); ++k) {
    const auto [it, added] =
        distinct.try_emplace(target.Words[k], static_cast<uint32_t>(index->First.size()));
    if (added) {
      index->First.push_back(static_cast<uint32_t>(k));
      index->Positions.emplace_back();
    }
    index->DistinctOf.push_back(it->second);
    index->Positions[it->second].push_back(static_cast<uint32_t>(k));
  }
  for (uint32_t d = 0; d < index->First.size(); ++d) {
    const uint32_t k = index->First[d];
    // A one-letter word is its own key, which is enough because it can pass the prefix rule only
    // by being equal.
    index->ByStart[target.Words[k].substr(0, 2)].push_back(d);
    if (!stems.Enabled()) continue;
    target.Stems[k] = &stems.StemsOf(target.Words[k]);
    for (int stem : *target.Stems[k]) index->ByStem[stem].push_back(d);
  }
  target.Index = std::move(index);
}

// Whether the words after `translation[0]` follow at `start`.
bool RestFollows(const std::vector<std::u16string>& translation, TTargetWords& target, size_t start,
                 TStemCache& stems) {
  if (start + translation.size() > target.Words.size()) return false;
  for (size_t k = 1; k < translation.size(); ++k) {
    // The first position of the same word stands for it, so its stems are asked once.
    const size_t at = target.Index->First[target.Index->DistinctOf[start + k]];
    if (!TargetWordMatches(target, at, translation[k], stems)) return false;
  }
  return true;
}

bool WordsInLongTarget(const std::vector<std::u16string>& translation, TTargetWords& target,
                       TStemCache& stems) {
  if (!target.Index) IndexTarget(target, stems);
  const TTargetWords::TIndex& index = *target.Index;
  std::vector<uint32_t> candidates;
  if (const auto it = index.ByStart.find(translation[0].substr(0, 2)); it != index.ByStart.end())
    candidates = it->second;
  if (stems.Enabled())
    for (int stem : stems.StemsOf(translation[0]))
      if (const auto it = index.ByStem.find(stem); it != index.ByStem.end())
        candidates.insert(candidates.end(), it->second.begin(), it->second.end());
  // A word found both by its start and by a stem, or by several stems, is listed more than once;
  // it is tried once.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (uint32_t d : candidates) {
    // The two letters only narrow the search, so the full comparison is still needed. Its result
    // holds for all positions of the same word.
    if (!TargetWordMatches(target, index.First[d], translation[0], stems)) continue;
    for (uint32_t start : index.Positions[d])
      if (RestFollows(translation, target, start, stems)) return true;
  }
  return false;
}

}  // namespace

bool WordsInTarget(const std::vector<std::u16string>& translation, TTargetWords& target,
                   TStemCache& stems) {
  const size_t n = target.Words.size();
  // Without this test an empty translation would match at the first position of a target that has
  // words.
  if (translation.empty() || translation.size() > n) return false;
  if (n > TTargetWords::kLong) return WordsInLongTarget(translation, target, stems);
  for (size_t start = 0; start + translation.size() <= n; ++start) {
    size_t k = 0;
    while (k < translation.size() && TargetWordMatches(target, start + k, translation[k], stems))
      ++k;
    if (k == translation.size()) return true;
  }
  return false;
}

// Builds a target of one word, so a single pair is judged by exactly the same rule as words inside
// a target.
bool WordsMatch(const std::u16string& word, const std::u16string& wanted, TStemCache& stems) {
  TTargetWords target({word});
  return TargetWordMatches(target, 0, wanted, stems);
}
