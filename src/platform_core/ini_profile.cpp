#include "platform_core/ini_profile.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace ini {

TProfileText::TProfileText(std::string fileBytes) : Utf16(DecodeUtf16(fileBytes)) {
  if (Utf16) {
    Source = Utf16->Text;
  } else {
    Plain = std::move(fileBytes);
    Source = Plain;
  }
  Lines.reserve(static_cast<size_t>(std::count(Source.begin(), Source.end(), '\n')) + 1);
  SplitLines(Source, Lines);
}

std::optional<std::string_view> TProfileText::Find(std::string_view section,
                                                   std::string_view key) const {
  const std::optional<size_t> s = SectionNumber(section);
  if (!s) return std::nullopt;
  const std::optional<size_t> line = FindKey(*s, key);
  if (!line) return std::nullopt;
  return KeyValue(Lines[*line].Text);
}

void TProfileText::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::optional<size_t> s = SectionNumber(section);
  if (!s) return AppendSection(section, key, value);
  if (const std::optional<size_t> line = FindKey(*s, key)) return ReplaceValue(*line, value);
  AddKey(*s, key, value);
}

void TProfileText::Erase(std::string_view section) {
  const std::optional<size_t> s = SectionNumber(section);
  if (!s) return;
  const size_t header = HeaderLines()[*s];
  // Only the header and the key lines go; comments and anything else stay in place.
  const auto first = Lines.begin() + static_cast<ptrdiff_t>(header);
  const auto last = Lines.begin() + static_cast<ptrdiff_t>(EndLine(*s));
  const auto kept = std::remove_if(
      first, last, [](const TLine& l) { return l.Kind == TKind::Header || l.Kind == TKind::Key; });
  const auto keptCount = static_cast<size_t>(kept - first);
  Lines.erase(kept, last);
  EverChanged = true;
  JoinLineEnds(header > 0 ? header - 1 : 0, header + keptCount + 1);
  Invalidate();
}

bool TProfileText::FromSource(std::string_view text) const {
  const auto begin = reinterpret_cast<uintptr_t>(Source.data());
  const auto at = reinterpret_cast<uintptr_t>(text.data());
  return at >= begin && at + text.size() <= begin + Source.size();
}

std::string TProfileText::Bytes() const {
  std::string out;
  if (!Utf16) {
    size_t size = 0;
    for (const TLine& l : Lines) size += l.Text.size() + EolBytes(l.Eol).size();
    out.reserve(size);
    for (const TLine& l : Lines) out.append(l.Text).append(EolBytes(l.Eol));
    return out;
  }
  // Unedited lines keep their own units, so characters that Windows-1250 lacks survive.
  out.append(Utf16->Raw, 0, 2);
  for (const TLine& l : Lines) {
    if (FromSource(l.Text)) {
      const size_t b = static_cast<size_t>(l.Text.data() - Source.data());
      const size_t from = Utf16->UnitAt[b];
      const size_t to = Utf16->UnitAt[b + l.Text.size()];
      out.append(Utf16->Raw, 2 + 2 * from, 2 * (to - from));
    } else {
      AppendUtf16(out, l.Text, Utf16->BigEndian);
    }
    AppendUtf16(out, EolBytes(l.Eol), Utf16->BigEndian);
  }
  return out;
}

const std::vector<size_t>& TProfileText::HeaderLines() const {
  if (!HeadersKnown) {
    Headers.clear();
    for (size_t i = 0; i < Lines.size(); ++i)
      if (Lines[i].Kind == TKind::Header) Headers.push_back(i);
    HeadersKnown = true;
  }
  return Headers;
}

void TProfileText::Invalidate() {
  HeadersKnown = false;
  Headers.clear();
  NamesIndexed = false;
  FirstByName.clear();
  Sections.clear();
}

size_t TProfileText::EndLine(size_t s) const {
  const std::vector<size_t>& headers = HeaderLines();
  return s + 1 < headers.size() ? headers[s + 1] : Lines.size();
}

// The number of the first section of that name.
std::optional<size_t> TProfileText::SectionNumber(std::string_view name) const {
  if (!NamesIndexed) {
    const std::vector<size_t>& headers = HeaderLines();
    for (size_t s = 0; s < headers.size(); ++s)
      FirstByName.try_emplace(LowerName(HeaderName(Lines[headers[s]].Text)), s);
    NamesIndexed = true;
  }
  const auto it = FirstByName.find(LowerName(Trim(name)));
  if (it == FirstByName.end()) return std::nullopt;
  return it->second;
}

// The key index of section `s`, built at its first use.
TProfileText::TSectionIndex& TProfileText::Index(size_t s) const {
  auto [it, fresh] = Sections.try_emplace(s);
  if (fresh) BuildIndex(s, it->second);
  return it->second;
}

void TProfileText::BuildIndex(size_t s, TSectionIndex& index) const {
  const size_t header = HeaderLines()[s];
  const size_t end = EndLine(s);
  index.KeyCount = 0;
  index.LastKey = 0;
  for (size_t i = header + 1; i < end; ++i) {
    if (Lines[i].Kind != TKind::Key) continue;
    ++index.KeyCount;
    index.LastKey = i - header;
  }
  size_t slots = 8;
  while (slots < 2 * index.KeyCount) slots *= 2;
  index.Keys.assign(slots, 0);
  for (size_t i = header + 1; i < end; ++i)
    if (Lines[i].Kind == TKind::Key) AddToTable(index, header, i - header);
}

// Enters a key line in the table unless an earlier line has its name.
void TProfileText::AddToTable(TSectionIndex& index, size_t header, size_t distance) const {
  const std::string_view name = KeyName(Lines[header + distance].Text);
  const uint32_t hash = NameHash(name);
  const size_t mask = index.Keys.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    uint64_t& entry = index.Keys[slot];
    if (entry == 0) {
      entry = (uint64_t{hash} << 32) | distance;
      return;
    }
    const size_t other = header + static_cast<uint32_t>(entry);
    if (entry >> 32 == hash && SameName(KeyName(Lines[other].Text), name)) return;
  }
}

// The line of the first key of that name in section `s`.
std::optional<size_t> TProfileText::FindKey(size_t s, std::string_view key) const {
  key = Trim(key);  // as in the file, so a name written with blanks reads back
  const TSectionIndex& index = Index(s);
  const size_t header = HeaderLines()[s];
  const uint32_t hash = NameHash(key);
  const size_t mask = index.Keys.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t entry = index.Keys[slot];
    if (entry == 0) return std::nullopt;
    const size_t line = header + static_cast<uint32_t>(entry);
    if (entry >> 32 == hash && SameName(KeyName(Lines[line].Text), key)) return line;
  }
}

// The lines of `bytes`, kept alive by this object.
std::vector<TLine> TProfileText::KeepAndSplit(std::string bytes) {
  std::vector<TLine> lines;
  SplitLines(Owned.emplace_back(std::move(bytes)), lines);
  return lines;
}

// Where a lone CR now meets an empty line ended by LF, the file read afresh sees one CR LF:
// the lines become that one line, so every later edit finds what a fresh read would. True
// when lines were joined.
bool TProfileText::JoinLineEnds(size_t from, size_t to) {
  bool joined = false;
  for (size_t i = from; i < to && i + 1 < Lines.size(); ++i) {
    const TLine& next = Lines[i + 1];
    if (Lines[i].Eol != TEol::Cr || !next.Text.empty() || next.Eol != TEol::Lf) continue;
    Lines[i].Eol = TEol::CrLf;
    Lines.erase(Lines.begin() + static_cast<ptrdiff_t>(i) + 1);
    --to;
    joined = true;
  }
  return joined;
}

// Replaces `count` lines at `at` with `lines`; true when that joined lines at its edges.
bool TProfileText::Splice(size_t at, size_t count, const std::vector<TLine>& lines) {
  const auto pos = Lines.begin() + static_cast<ptrdiff_t>(at);
  Lines.erase(pos, pos + static_cast<ptrdiff_t>(count));
  Lines.insert(Lines.begin() + static_cast<ptrdiff_t>(at), lines.begin(), lines.end());
  EverChanged = true;
  return JoinLineEnds(at > 0 ? at - 1 : 0, at + lines.size() + 1);
}

// Gives the line that follows `at - 1` its own line end when it had none.
void TProfileText::EndLineBefore(size_t at) {
  if (at > 0 && Lines[at - 1].Eol == TEol::None) Lines[at - 1].Eol = TEol::CrLf;
}

// The key keeps its spelling and the line its line end.
void TProfileText::ReplaceValue(size_t line, std::string_view value) {
  const TLine old = Lines[line];
  std::string text(KeyName(old.Text));
  text.append("=").append(value);
  if (text == old.Text) return;
  text.append(EolBytes(old.Eol));
  const std::vector<TLine> fresh = KeepAndSplit(std::move(text));
  // Still one key line of the same name, nothing joined: the index holds.
  if (Splice(line, 1, fresh) || fresh.size() != 1 || fresh[0].Kind != TKind::Key) Invalidate();
}

// A new key right after the last key line of section `s`.
void TProfileText::AddKey(size_t s, std::string_view key, std::string_view value) {
  const size_t header = HeaderLines()[s];
  TSectionIndex& index = Index(s);
  const size_t at = header + index.LastKey + 1;
  std::string text(key);
  text.append("=").append(value).append("\r\n");
  const std::vector<TLine> fresh = KeepAndSplit(std::move(text));
  EndLineBefore(at);
  if (Splice(at, 0, fresh)) return Invalidate();
  size_t keys = 0;
  for (const TLine& l : fresh) {
    if (l.Kind == TKind::Header) return Invalidate();
    if (l.Kind == TKind::Key) ++keys;
  }
  for (size_t t = s + 1; t < Headers.size(); ++t) Headers[t] += fresh.size();
  if (2 * (index.KeyCount + keys) > index.Keys.size()) return BuildIndex(s, index);
  for (size_t j = 0; j < fresh.size(); ++j) {
    if (fresh[j].Kind != TKind::Key) continue;
    ++index.KeyCount;
    index.LastKey = at + j - header;
    AddToTable(index, header, index.LastKey);
  }
}

// A new section at the end of the file.
void TProfileText::AppendSection(std::string_view section, std::string_view key,
                                 std::string_view value) {
  std::string text = "[";
  text.append(section).append("]\r\n").append(key).append("=").append(value).append("\r\n");
  const std::vector<TLine> fresh = KeepAndSplit(std::move(text));
  const size_t at = Lines.size();
  EndLineBefore(at);
  // A name holding a line end may leave the first line no header, joining the section before.
  if (Splice(at, 0, fresh) || fresh[0].Kind != TKind::Header) return Invalidate();
  if (!HeadersKnown) return;  // found afresh when next needed
  for (size_t j = 0; j < fresh.size(); ++j) {
    if (fresh[j].Kind != TKind::Header) continue;
    if (NamesIndexed) FirstByName.try_emplace(LowerName(HeaderName(fresh[j].Text)), Headers.size());
    Headers.push_back(at + j);
  }
}

}  // namespace ini
