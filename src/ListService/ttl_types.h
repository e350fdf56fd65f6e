// Glossary records: one entry (TTLitem), one section (TTLlist) and the arrays built from
// them. Every string holds Windows-1250 bytes exactly as read.
//
// A section keeps its entries compactly (TTLitems): the entries' lines in one text buffer and
// a small record per entry. An entry read from it is a TTLitem, a plain value with its own
// copies of the four strings; the fast paths read the fields as views instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct TTLitem {
  std::string Orig;   // source term
  std::string Tran;   // translated term
  std::string Extra;  // rest of the line after the second TAB; stored, never shown
  std::string Sect;   // Name of the section that holds the entry

  friend bool operator==(const TTLitem&, const TTLitem&) = default;
};

// One section's entries: each entry's line "Orig TAB Tran TAB Extra" (TABs that the line
// lacked stay missing) followed by a LF, one after another in entry order in one buffer, and
// per entry where its line starts and how long its Orig and Tran are (in 16 bits; the few
// entries with a longer term keep their lengths in a side list). Sect is kept once: it is the
// section's Name for every entry. Copying copies the buffer.
class TTLitems {
 public:
  // The most text bytes one section can hold: line starts are 32-bit offsets.
  static constexpr size_t MaxTextBytes = size_t{UINT32_MAX} - 64;
  // Bytes after the text that may be read (zeros), for wide loads of a scan.
  static constexpr size_t Padding = 32;

  TTLitems() = default;
  TTLitems(std::initializer_list<TTLitem> items);
  TTLitems(const std::vector<TTLitem>& items);  // NOLINT: a list of entries converts freely

  size_t size() const { return Records.size(); }
  bool empty() const { return Records.empty(); }

  // The fields of entry i as views into the buffer; valid until the entries change.
  std::string_view Orig(size_t i) const { return {Text.data() + Records[i].Off, OrigLen(i)}; }
  std::string_view Tran(size_t i) const { return {Text.data() + TranStart(i), TranLen(i)}; }
  std::string_view Extra(size_t i) const;
  const std::string& Sect() const { return SectName; }
  // A copy of entry i.
  TTLitem operator[](size_t i) const;
  std::vector<TTLitem> ToVector() const;

  // Appends an entry (its Sect becomes the section's when the list is empty). Throws
  // std::length_error when the buffer would grow past MaxTextBytes.
  void push_back(const TTLitem& item);
  // Empties the list; `sect` becomes every later entry's Sect.
  void Reset(std::string sect);
  void clear() { Reset(SectName); }
  void resize(size_t n);  // shortens only

  // Keeps the entries at the positions `order` (each at most once), in that order; the text
  // is written again in the new order, exactly sized.
  void Keep(std::vector<uint32_t> order);
  // The same with the order given the other way round: rank[i] is the new place of entry i,
  // or Dropped; the new places are exactly 0 .. kept - 1. Holds about one copy of the text at
  // a time: the old text's pages go back to the system as they are copied out.
  static constexpr uint32_t Dropped = UINT32_MAX;
  void KeepRanked(std::vector<uint32_t> rank, size_t kept);

  // The buffer: lines of every entry in order, then Padding zero bytes.
  const char* TextData() const { return Text.data(); }
  // Where entry i's line starts and where its LF stands.
  size_t LineStart(size_t i) const { return Records[i].Off; }
  size_t LineEnd(size_t i) const { return (i + 1 < Records.size() ? Records[i + 1].Off : End) - 1; }
  // Where entry i's Tran starts (just after the first TAB, or at the LF when there is none).
  size_t TranStart(size_t i) const {
    const size_t at = size_t{Records[i].Off} + OrigLen(i);
    return at < LineEnd(i) ? at + 1 : at;
  }
  // No Orig or Tran holds a TAB or a LF: then a run of bytes without either that lies in a
  // line lies in one field.
  bool PlainTerms() const { return Plain; }
  // The heap bytes the list holds, used or not.
  size_t CapacityBytes() const {
    return Text.capacity() + Records.capacity() * sizeof(TRecord) +
           Long.capacity() * sizeof(TLong) + SectName.capacity();
  }
  // Asks the processor to load entry i's record ahead of its use.
  void PrefetchEntry(size_t i) const { __builtin_prefetch(Records.data() + i); }
  // The longest Orig or Tran.
  size_t LongestTerm() const { return Longest; }

  // Fills the list from the text of a whole file, `bytes` [0, size) with at least Padding
  // bytes of room after `size`; the text is cut into lines in place (see ReadLines). Throws
  // std::length_error when `size` exceeds MaxTextBytes.
  void AdoptFileText(std::string&& bytes, size_t size);

  friend bool operator==(const TTLitems& a, const TTLitems& b);
  friend bool operator==(const TTLitems& a, const std::vector<TTLitem>& b);

  // Iteration by value.
  class const_iterator {
   public:
    using value_type = TTLitem;
    using difference_type = std::ptrdiff_t;
    const_iterator(const TTLitems* items, size_t at) : Items(items), At(at) {}
    TTLitem operator*() const { return (*Items)[At]; }
    const_iterator& operator++() {
      ++At;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return At == o.At; }

   private:
    const TTLitems* Items;
    size_t At;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, Records.size()}; }

 private:
  // A length that stands for "in Long".
  static constexpr uint16_t kLongTerm = UINT16_MAX;
  struct TRecord {
    uint32_t Off;      // where the line starts
    uint16_t OrigLen;  // the line's bytes before its first TAB, or kLongTerm
    uint16_t TranLen;  // between the first and the second TAB, or kLongTerm
  };
  // The lengths of an entry with a term of kLongTerm bytes or more.
  struct TLong {
    uint32_t Entry;
    uint32_t OrigLen;
    uint32_t TranLen;
  };

  size_t OrigLen(size_t i) const {
    const uint16_t n = Records[i].OrigLen;
    return n != kLongTerm ? n : FindLong(i).OrigLen;
  }
  size_t TranLen(size_t i) const {
    const uint16_t n = Records[i].TranLen;
    return n != kLongTerm ? n : FindLong(i).TranLen;
  }
  const TLong& FindLong(size_t i) const;
  // KeepRanked's steps: the buckets, the pass over the old text, the pass over the buckets.
  struct TBuckets;
  size_t LineBytes(size_t i) const;  // the line of entry i with its LF
  TBuckets PlanBuckets(const std::vector<uint32_t>& rank, size_t kept) const;
  void DealToBuckets(std::vector<uint32_t> rank, TBuckets& buckets, std::vector<TRecord>& records);
  void WriteFromBuckets(TBuckets& buckets, std::vector<TRecord> records, size_t kept);
  // Appends entry Records.size()'s record.
  void AddRecord(size_t off, size_t origLen, size_t tranLen);

  void Append(std::string_view orig, std::string_view tran, std::string_view extra, int tabs);
  void NoteTerm(std::string_view term);

  std::string Text = std::string(Padding, '\0');  // End bytes of lines, then the padding
  size_t End = 0;
  std::vector<TRecord> Records;
  std::vector<TLong> Long;  // by Entry, ascending
  std::string SectName;
  bool Plain = true;
  size_t Longest = 0;
};

struct TTLlist {
  std::string Label;
  std::string Name;
  std::string FileName;  // relative to the Texts folder; never empty for a real section
  std::string Extra;
  TTLitems Items;

  friend bool operator==(const TTLlist&, const TTLlist&) = default;
};

using TTLarray = std::vector<TTLlist>;  // all sections, in list order
using TA4S = std::vector<TTLitem>;      // a flat list of entries
using TStringArray = std::vector<std::string>;

// Cuts `line` at `sep` into fields.size() fields; the last field takes the rest of the line,
// missing fields come out empty. Never changes the number of fields.
void SplitFields(std::string line, TStringArray& fields, char sep);
