// The glossary's source terms indexed for the check: entries with a translation grouped by
// their term's match text (a to z case and blank runs ignored), and a hash table of those
// texts by their tokens (words and single other characters), so that a source is scanned once
// from each token on, never compared with every term.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "term_check/check_entries.h"

class TTermIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // `entries` must outlive the index.
  explicit TTermIndex(const TCheckEntryView& entries);

  // The groups whose term occurs in `text` (a match text) as whole words, English plurals of
  // the last word included, taken longest first without overlaps; each once, in order of its
  // first place.
  std::vector<uint32_t> FindGroups(std::u16string_view text) const;

  size_t GroupCount() const { return Heads.size(); }
  // The group's first entry (glossary order), then the next one after `entry`, or kNone.
  uint32_t FirstEntry(uint32_t group) const { return Heads[group]; }
  uint32_t NextEntry(uint32_t entry) const { return Next[entry]; }

 private:
  struct TSlot {
    uint32_t Fingerprint = 0;  // 0: empty
    uint32_t Group = 0;
  };
  struct TCandidate {
    uint32_t Start, End, KeyLength, Group;
  };
  struct TToken {
    uint32_t Start, End;
    bool Word;
  };

  uint32_t FindOrAddGroup(uint32_t entry, std::u16string_view key);
  void Insert(uint64_t hash, uint32_t group);
  void AddPrefixes(std::u16string_view key);
  bool HasPrefix(uint64_t hash) const;
  size_t FirstSlot(uint64_t hash) const {
    return static_cast<size_t>(((hash & 0xFFFFFFFFu) * Slots.size()) >> 32);
  }
  size_t NextSlot(size_t slot) const { return slot + 1 == Slots.size() ? 0 : slot + 1; }
  // Calls `found(group)` for each group whose term hashes to `hash`.
  template <typename F>
  void Lookup(uint64_t hash, F found) const;
  // Whether the group's term is exactly `head` followed by `tail`.
  bool KeyEquals(uint32_t group, std::u16string_view head, std::u16string_view tail) const;
  void Scan(std::u16string_view text, const std::vector<TToken>& tokens, size_t first,
            std::vector<TCandidate>& out) const;
  void TryPlurals(std::u16string_view text, const TToken& last, uint32_t start, uint64_t hash,
                  std::vector<TCandidate>& out) const;

  const TCheckEntryView& Entries;
  std::vector<TSlot> Slots;
  std::vector<uint64_t> PrefixBits;
  uint64_t PrefixMask = 0;
  std::vector<uint32_t> Heads;
  std::vector<uint32_t> Next;
  size_t MaxTokens = 0;
};
