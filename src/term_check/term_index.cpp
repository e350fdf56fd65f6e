/*
 * Finds glossary terms in a source text through a hash table of token sequences. The constructor
 * groups entries by match text, chains each group through Next and marks the beginnings of longer
 * terms in a bit filter. FindGroups cuts the text into the same tokens, and Scan extends a hash
 * from each possible start, asking the table at each step and stopping when the filter knows no
 * longer term. Hashes only propose a group; KeyEquals decides. Terms and text must therefore be
 * tokenized and hashed alike.
 */
#include "term_check/term_index.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <unordered_set>

#include "platform_core/cp1250.h"
#include "term_check/term_text.h"

namespace {

constexpr uint64_t kSeed = 0x2545F4914F6CDD1Dull;

uint64_t TokenHash(std::u16string_view token) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char16_t c : token) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// The hash of a token sequence, one token further.
uint64_t Combine(uint64_t hash, uint64_t token) {
  // The result depends on the order of the tokens, so the same words in another order make another
  // hash.
  uint64_t h = hash ^ (token + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2));
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// Words are maximal runs of word characters; every other character but a blank is a token of
// its own.
template <typename F>
void ForEachToken(std::u16string_view text, F token) {
  // Blanks give no token, only a boundary: "C++ API" yields C, +, + and API.
  size_t i = 0;
  while (i < text.size()) {
    if (term_text::IsBlank(text[i])) {
      ++i;
    } else if (!term_text::IsWordChar(text[i])) {
      token(i, i + 1, false);
      ++i;
    } else {
      const size_t start = i;
      while (i < text.size() && term_text::IsWordChar(text[i])) ++i;
      token(start, i, true);
    }
  }
}

size_t PowerOfTwoAtLeast(size_t n) { return std::bit_ceil(std::max<size_t>(n, 16)); }

bool HasText(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\t'; });
}

// The match text of a Windows-1250 term, one unit at a time, without building it; -1 at the end.
class TKeyCursor {
 public:
  explicit TKeyCursor(std::string_view text) : Text(text) {}
  // A blank run is reported as one space only once a further character is met, and that character
  // is left for the next call. So " New  file" gives "NEW FILE", without leading or trailing
  // blanks.
  int Next() {
    bool blank = false;
    for (; Pos < Text.size(); ++Pos) {
      char16_t c = static_cast<char16_t>(cp1250Unit(Text[Pos]));
      if (term_text::IsBlank(c)) {
        blank = Started;
        continue;
      }
      if (blank) return u' ';
      ++Pos;
      Started = true;
      return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
    }
    return -1;
  }

 private:
  static char32_t cp1250Unit(char b) { return cp1250::ToUnicode(static_cast<uint8_t>(b)); }
  std::string_view Text;
  size_t Pos = 0;
  bool Started = false;
};

}  // namespace

TTermIndex::TTermIndex(const TCheckEntryView& entries) : Entries(entries) {
  const size_t n = entries.size();
  // Glossaries repeat their terms (across sections above all), so the table starts small and
  // grows; any size will do, as slots are chosen by multiplying, not masking.
  Slots.assign(n / 4 + 16, TSlot{});
  PrefixBits.assign(PowerOfTwoAtLeast(n / 8 + 1), 0);  // 8 bits an entry
  // Works as a mask because the word count is a power of two: 1000 entries ask for 126 words, get
  // 128, and the mask is 8191.
  PrefixMask = PrefixBits.size() * 64 - 1;
  Next.assign(n, kNone);
  // From the last entry back, each one put before its group's first: the lists end up in
  // glossary order without a list of their tails.
  for (size_t i = n; i-- > 0;) {
    if (!HasText(entries.Tran(i))) continue;
    const std::u16string key = term_text::MatchTextCp1250(entries.Orig(i));
    if (key.empty()) continue;
    const uint32_t entry = static_cast<uint32_t>(i);
    const size_t groups = Heads.size();
    const uint32_t group = FindOrAddGroup(entry, key);
    // A grown Heads means that `entry` founded a new group and is already its head. Otherwise it
    // goes in front: with entries 2 and 7 of one term, 7 founds the group, then 2 becomes the head
    // and Next[2] is 7.
    if (Heads.size() > groups) {
      AddPrefixes(key);
    } else {
      Next[entry] = Heads[group];
      Heads[group] = entry;
    }
  }
  Heads.shrink_to_fit();
}

namespace {

uint64_t TermHash(std::u16string_view key) {
  uint64_t hash = kSeed;
  ForEachToken(key, [&](size_t s, size_t e, bool) {
    hash = Combine(hash, TokenHash(key.substr(s, e - s)));
  });
  return hash;
}

}  // namespace

void TTermIndex::Insert(uint64_t hash, uint32_t group) {
  size_t slot = FirstSlot(hash);
  while (Slots[slot].Fingerprint != 0) slot = NextSlot(slot);
  // The low half of the hash picks the slot and the high half is the fingerprint. The set lowest
  // bit keeps a fingerprint from being 0, which marks an empty slot.
  Slots[slot] = {static_cast<uint32_t>(hash >> 32) | 1u, group};
}

uint32_t TTermIndex::FindOrAddGroup(uint32_t entry, std::u16string_view key) {
  const uint64_t hash = TermHash(key);
  uint32_t found = kNone;
  Lookup(hash, [&](uint32_t group) {
    if (found == kNone && KeyEquals(group, key, {})) found = group;
  });
  if (found != kNone) return found;
  const uint32_t group = static_cast<uint32_t>(Heads.size());
  Heads.push_back(entry);
  // At most 3 of 4 slots taken: twice the slots, every group placed again by its hash.
  if (Heads.size() * 4 > Slots.size() * 3) {
    // The old table is released before the new one is made, and since slots hold no full hashes,
    // each is worked out again from the group's head. With 15 different terms the table starts at
    // 19 slots; the fifteenth makes 60 > 57, so it grows to 40. The new group is already in Heads
    // and is placed by the same loop.
    std::vector<TSlot>().swap(Slots);
    Slots.assign(Heads.size() * 8 / 3, TSlot{});
    for (uint32_t g = 0; g < Heads.size(); ++g)
      Insert(TermHash(term_text::MatchTextCp1250(Entries.Orig(Heads[g]))), g);
  } else {
    Insert(hash, group);
  }
  return group;
}

void TTermIndex::AddPrefixes(std::u16string_view key) {
  std::vector<uint64_t> hashes;
  uint64_t hash = kSeed;
  ForEachToken(key, [&](size_t s, size_t e, bool) {
    hash = Combine(hash, TokenHash(key.substr(s, e - s)));
    hashes.push_back(hash);
  });
  MaxTokens = std::max(MaxTokens, hashes.size());
  // The whole term is left out, as only a reason to read on is recorded: "SAVE AS COPY" marks
  // "SAVE" and "SAVE AS", a one-word term nothing.
  for (size_t k = 0; k + 1 < hashes.size(); ++k) {
    const uint64_t bit = (hashes[k] >> 7) & PrefixMask;
    PrefixBits[bit / 64] |= uint64_t{1} << (bit % 64);
  }
}

bool TTermIndex::HasPrefix(uint64_t hash) const {
  // Different prefixes can share a bit, so true only means a longer term is possible, while false
  // is certain.
  const uint64_t bit = (hash >> 7) & PrefixMask;
  return (PrefixBits[bit / 64] >> (bit % 64)) & 1;
}

template <typename F>
void TTermIndex::Lookup(uint64_t hash, F found) const {
  const uint32_t fingerprint = static_cast<uint32_t>(hash >> 32) | 1u;
  // Ends at the first empty slot, so the table must never be full. Different hashes can share a
  // fingerprint, hence callers compare the text as well.
  for (size_t slot = FirstSlot(hash); Slots[slot].Fingerprint != 0; slot = NextSlot(slot))
    if (Slots[slot].Fingerprint == fingerprint) found(Slots[slot].Group);
}

bool TTermIndex::KeyEquals(uint32_t group, std::u16string_view head,
                           std::u16string_view tail) const {
  TKeyCursor key(Entries.Orig(Heads[group]));
  for (char16_t c : head)
    if (key.Next() != c) return false;
  for (char16_t c : tail)
    if (key.Next() != c) return false;
  // The term must end here too, or "SAVE" would pass for "SAVE AS".
  return key.Next() == -1;
}

void TTermIndex::TryPlurals(std::u16string_view text, const TToken& last, uint32_t start,
                            uint64_t hash, std::vector<TCandidate>& out) const {
  const std::u16string_view word = text.substr(last.Start, last.End - last.Start);
  // Includes the blank before the last word, if there is one, so head and variant together read
  // like a match text.
  const std::u16string_view head = text.substr(start, last.Start - start);
  auto tryBase = [&](std::u16string_view base, std::u16string_view ending) {
    std::u16string variant(base);
    variant += ending;
    if (variant.empty() || !QChar(variant.back()).isLetter()) return;
    Lookup(Combine(hash, TokenHash(variant)), [&](uint32_t group) {
      if (KeyEquals(group, head, variant))
        out.push_back(
            {start, last.End, static_cast<uint32_t>(head.size() + variant.size()), group});
    });
  };
  // Every possible singular is tried and the table decides: "ENTRIES" gives "ENTRIE", "ENTRI" and
  // "ENTRY".
  if (word.size() >= 2 && word.ends_with(u"S")) tryBase(word.substr(0, word.size() - 1), {});
  if (word.size() >= 3 && word.ends_with(u"ES")) tryBase(word.substr(0, word.size() - 2), {});
  if (word.size() >= 4 && word.ends_with(u"IES")) tryBase(word.substr(0, word.size() - 3), u"Y");
}

void TTermIndex::Scan(std::u16string_view text, const std::vector<TToken>& tokens, size_t first,
                      std::vector<TCandidate>& out) const {
  const uint32_t start = tokens[first].Start;
  uint64_t hash = kSeed;
  for (size_t j = first; j < tokens.size() && j - first < MaxTokens; ++j) {
    const TToken& token = tokens[j];
    // Must come before the hash takes in this token, as the singular is combined in its place.
    if (token.Word) TryPlurals(text, token, start, hash, out);
    hash = Combine(hash, TokenHash(text.substr(token.Start, token.End - token.Start)));
    // A term ending in another character must not be touched by a word character either.
    const bool boundary =
        token.Word || token.End == text.size() || !term_text::IsWordChar(text[token.End]);
    if (boundary) {
      Lookup(hash, [&](uint32_t group) {
        if (KeyEquals(group, text.substr(start, token.End - start), {}))
          out.push_back({start, token.End, token.End - start, group});
      });
    }
    // Also reached when the boundary failed, since a longer term may still match across it.
    if (!HasPrefix(hash)) break;
  }
}

std::vector<uint32_t> TTermIndex::FindGroups(std::u16string_view text) const {
  std::vector<TToken> tokens;
  ForEachToken(text, [&](size_t s, size_t e, bool word) {
    tokens.push_back({static_cast<uint32_t>(s), static_cast<uint32_t>(e), word});
  });
  std::vector<TCandidate> candidates;
  // Each token may begin a match, but ".NET" is not looked for in "ASP.NET", where the dot touches
  // a letter.
  for (size_t t = 0; t < tokens.size() && !Heads.empty(); ++t) {
    // A match may not begin right after a letter or digit.
    if (!tokens[t].Word && tokens[t].Start > 0 && term_text::IsWordChar(text[tokens[t].Start - 1]))
      continue;
    Scan(text, tokens, t, candidates);
  }
  // Longest first (a blank run is one character in a match text), ties to the leftmost.
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    if (a.End - a.Start != b.End - b.Start) return a.End - a.Start > b.End - b.Start;
    if (a.Start != b.Start) return a.Start < b.Start;
    // For the same place the exact term wins over a singular: in "FILES", the term "FILES" (5)
    // comes before "FILE" (4).
    return a.KeyLength > b.KeyLength;
  });
  // A single candidate has nothing to overlap, so the map is left empty and the test skipped.
  std::vector<uint8_t> taken(candidates.size() > 1 ? text.size() : 0, 0);
  std::vector<TCandidate> kept;
  for (const TCandidate& c : candidates) {
    if (!taken.empty()) {
      // With the terms "SAVE", "SAVE AS" and "COPY", the text "SAVE AS COPY" keeps "SAVE AS"
      // first, drops "SAVE" inside it and keeps "COPY".
      if (std::any_of(taken.begin() + c.Start, taken.begin() + c.End, [](uint8_t v) { return v; }))
        continue;
      std::fill(taken.begin() + c.Start, taken.begin() + c.End, 1);
    }
    kept.push_back(c);
  }
  // Kept candidates do not overlap, so their starts differ and the order is definite.
  std::sort(kept.begin(), kept.end(),
            [](const auto& a, const auto& b) { return a.Start < b.Start; });
  std::vector<uint32_t> groups;
  std::unordered_set<uint32_t> seen;
  for (const TCandidate& c : kept)
    if (seen.insert(c.Group).second) groups.push_back(c.Group);
  return groups;
}
