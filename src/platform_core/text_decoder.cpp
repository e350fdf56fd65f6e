#include "platform_core/text_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform_core/cp1250.h"
#include "platform_core/line_rules.h"

namespace unicode_text {
namespace {

// The top bit of each of eight bytes, so the test works in either byte order.
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// The position of the first byte above 0x7F in `bytes`, or its size.
size_t FirstHighByte(std::string_view bytes) {
  const char* s = bytes.data();
  const size_t n = bytes.size();
  size_t i = 0;
  // Skips eight ASCII bytes at a time; memcpy allows any alignment. The byte loop below then finds
  // the exact position within the word that stopped this one, or covers a tail shorter than eight.
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, s + i, 8);
    if (word & kHighBits) break;
  }
  while (i < n && static_cast<uint8_t>(s[i]) < 0x80) ++i;
  return i;
}

// The length of the sequence that `lead` begins and the range of its second byte; 0 when
// `lead` begins no well-formed sequence.
size_t SequenceLength(uint8_t lead, uint8_t& low, uint8_t& high) {
  low = 0x80;
  high = 0xBF;
  // C0 and C1 are left out because they could only encode ASCII in two bytes. The raised lower
  // bounds for E0 and F0 likewise shut out overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;  // no surrogates
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

// Returns where the first bad or unfinished sequence starts, or the full size. `truncated` is set
// only when the bytes present are good so far: "a" C4 gives 1 with true, while "a" C4 20 gives 1
// with false. Callers that read in pieces rely on this to tell waiting from failure.
size_t WellFormedUtf8Length(std::string_view bytes, bool& truncated) {
  truncated = false;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      i += FirstHighByte(bytes.substr(i));
      continue;
    }
    uint8_t low, high;
    const size_t length = SequenceLength(s[i], low, high);
    if (length == 0) return i;
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= n) {
        truncated = true;
        return i;
      }
      if (s[i + k] < low || s[i + k] > high) return i;
      // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
      low = 0x80;
      high = 0xBF;
    }
    i += length;
  }
  return i;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  bool truncated;
  return WellFormedUtf8Length(bytes, truncated) == bytes.size();
}

namespace {

// The code point of the well-formed sequence at `p`, which is moved past it.
char32_t NextCodePoint(const char*& p) {
  // Nothing is checked here, neither the bytes nor the end of the buffer, so callers must pass
  // well-formed text.
  const auto lead = static_cast<uint8_t>(*p++);
  if (lead < 0x80) return lead;
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // The mask keeps the lead's payload bits: 1F, 0F or 07 for lengths 2, 3 and 4. C4 85 gives 4,
  // then 4 * 64 + 5 = 0x105.
  char32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<uint8_t>(*p++) & 0x3F);
  return code;
}

}  // namespace

std::u32string CodePoints(std::string_view utf8) {
  std::u32string codes;
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) codes.push_back(NextCodePoint(p));
  return codes;
}

TMark ByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return TMark::Utf8;
  if (bytes.starts_with("\xFF\xFE")) return TMark::Utf16Le;
  if (bytes.starts_with("\xFE\xFF")) return TMark::Utf16Be;
  return TMark::None;
}

size_t MarkSize(TMark mark) {
  switch (mark) {
    case TMark::Utf8:
      return 3;
    case TMark::Utf16Le:
    case TMark::Utf16Be:
      return 2;
    case TMark::None:
      break;
  }
  return 0;
}

// `out` may equal `p` or lie before it: each sequence is read whole before its single byte is
// written, so writing never overtakes reading.
char* Utf8ToCp1250(const char* p, const char* end, char* out, size_t& replaced) {
  while (p < end) {
    const char32_t code = NextCodePoint(p);
    const uint8_t byte = cp1250::FromUnicode(code);
    // A question mark already in the text is not counted as a replacement.
    replaced += byte == '?' && code != '?';
    *out++ = static_cast<char>(byte);
  }
  return out;
}

}  // namespace unicode_text

namespace {

constexpr char kEndOfData = line_rules::EndOfData;

}  // namespace

// Pure ASCII reports as Windows-1250, since its bytes are the same there. Start and MaybeUtf8 fall
// to the default, as their choice is still open.
TTextDecoder::TEncoding TTextDecoder::Encoding() const {
  switch (State) {
    case TState::Ascii:
    case TState::Cp1250:
      return TEncoding::Cp1250;
    case TState::Utf8:
      return TEncoding::Utf8;
    case TState::Utf16Le:
      return TEncoding::Utf16Le;
    case TState::Utf16Be:
      return TEncoding::Utf16Be;
    default:
      return TEncoding::Undecided;
  }
}

// The result may point into `bytes` or into the decoder's own buffers, so use or copy it before
// the next call. An empty result does not mean the data has ended.
std::string_view TTextDecoder::Feed(std::string_view bytes) {
  switch (State) {
    case TState::Start:
      // A first piece of three bytes or more is examined in place, without a copy into Head.
      if (Head.empty() && bytes.size() >= 3) return Begin(bytes);
      Head.append(bytes);
      return Head.size() < 3 ? std::string_view() : Begin(Head);
    case TState::Ascii:
      return FeedAscii(bytes);
    case TState::MaybeUtf8:
      Held.append(bytes);
      return FeedMaybeUtf8({});
    case TState::Cp1250:
      return bytes;
    case TState::Utf8:
      return {};  // only decided at the end of the data
    case TState::Utf16Le:
    case TState::Utf16Be:
      return FeedUtf16(bytes);
  }
  return {};
}

std::string_view TTextDecoder::Begin(std::string_view bytes) {
  const unicode_text::TMark mark = unicode_text::ByteOrderMark(bytes);
  const std::string_view text = bytes.substr(unicode_text::MarkSize(mark));
  switch (mark) {
    case unicode_text::TMark::Utf16Le:
      State = TState::Utf16Le;
      return FeedUtf16(text);
    case unicode_text::TMark::Utf16Be:
      State = TState::Utf16Be;
      return FeedUtf16(text);
    case unicode_text::TMark::Utf8:
      // With the mark, text without a multi-byte sequence is UTF-8 too (the same bytes).
      State = TState::MaybeUtf8;
      Held.assign(text);
      return FeedMaybeUtf8({});
    case unicode_text::TMark::None:
      break;
  }
  State = TState::Ascii;
  return FeedAscii(bytes);
}

std::string_view TTextDecoder::FeedAscii(std::string_view bytes) {
  const size_t high = unicode_text::FirstHighByte(bytes);
  if (high == bytes.size()) return bytes;  // the same in either code
  const std::string_view rest = bytes.substr(high);
  bool truncated;
  const size_t good = unicode_text::WellFormedUtf8Length(rest, truncated);
  // Malformed bytes settle on Windows-1250 at once and the piece goes out uncopied. A sequence
  // merely cut off by the end of the piece does not count, nor does a fault behind an end-of-data
  // byte, since the text stops before it.
  if (good < rest.size() && !truncated && !std::memchr(rest.data(), kEndOfData, good)) {
    State = TState::Cp1250;  // what a Windows-1250 file nearly always meets at its first letter
    return bytes;
  }
  State = TState::MaybeUtf8;
  Held.assign(rest);
  Checked = 0;
  // An empty result means the doubt remains, so only the ASCII part goes out now. Otherwise an
  // end-of-data byte settled it as UTF-8, and Held already has that ASCII part in front.
  if (FeedMaybeUtf8(bytes.substr(0, high)).empty()) return bytes.substr(0, high);
  return Held;
}

std::string_view TTextDecoder::FeedMaybeUtf8(std::string_view before) {
  bool truncated;
  // The scan resumes at Checked, so good bytes are not read again, while a sequence cut off
  // earlier is retried from its first byte.
  const size_t good =
      unicode_text::WellFormedUtf8Length(std::string_view(Held).substr(Checked), truncated);
  if (const void* end = std::memchr(Held.data() + Checked, kEndOfData, good)) {
    const size_t dataEnd = static_cast<size_t>(static_cast<const char*>(end) - Held.data());
    EndUtf8(dataEnd, true);
    Held.insert(0, before);
    return Held;
  }
  Checked += good;
  // All good so far, or cut off inside a sequence: keep holding until more bytes or Finish decide.
  if (Checked == Held.size() || truncated) return {};
  State = TState::Cp1250;  // read as Windows-1250 from where the doubt began
  return Held;
}

void TTextDecoder::EndUtf8(size_t dataEnd, bool endOfData) {
  char* begin = Held.data();
  // Converts all of Held from its start, not just the part checked last, and shrinks it to the
  // result.
  char* end = unicode_text::Utf8ToCp1250(begin, begin + dataEnd, begin, ReplacedCount);
  Held.resize(static_cast<size_t>(end - begin));
  if (endOfData) Held += kEndOfData;  // the line cutter ends there, as in the file
  State = TState::Utf8;
}

std::string_view TTextDecoder::FeedUtf16(std::string_view bytes) {
  Out.clear();
  Out.reserve(bytes.size() / 2 + 2);
  const bool little = State == TState::Utf16Le;
  const auto unit = [little](uint8_t first, uint8_t second) {
    return static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
  };
  size_t i = 0;
  // A unit split between two pieces is completed with the first byte of this one. A negative
  // OddByte means none is waiting, which keeps a waiting zero byte distinct.
  if (OddByte >= 0 && !bytes.empty()) {
    PutUtf16Unit(unit(static_cast<uint8_t>(OddByte), static_cast<uint8_t>(bytes[0])));
    OddByte = -1;
    i = 1;
  }
  for (; i + 1 < bytes.size(); i += 2)
    PutUtf16Unit(unit(static_cast<uint8_t>(bytes[i]), static_cast<uint8_t>(bytes[i + 1])));
  if (i < bytes.size()) OddByte = static_cast<uint8_t>(bytes[i]);
  return Out;
}

void TTextDecoder::PutUtf16Unit(char16_t unit) {
  const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
  const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
  // High holds a high surrogate until the next unit arrives, even across pieces. D83D DE00 yields
  // one '?', while D83D 0041 yields '?' and then "A".
  if (High != 0) {
    High = 0;
    // A pair is a character above U+FFFF, which Windows-1250 never holds; a high surrogate
    // alone is replaced the same way.
    Out += '?';
    ++ReplacedCount;
    if (isLow) return;
  }
  if (isHigh) {
    High = unit;
    return;
  }
  const uint8_t byte = isLow ? '?' : cp1250::FromUnicode(unit);
  ReplacedCount += byte == '?' && unit != '?';
  Out += static_cast<char>(byte);
}

std::string_view TTextDecoder::Finish() {
  if (State != TState::Start) return FinishState();
  // A file of fewer than three bytes.
  const std::string first(Begin(Head));
  // `first` had to be a copy, because FinishState clears Out, and for UTF-16 the view from Begin
  // points there.
  const std::string_view rest = FinishState();
  if (first.empty()) return rest;
  Out = first + std::string(rest);
  return Out;
}

std::string_view TTextDecoder::FinishState() {
  switch (State) {
    case TState::MaybeUtf8:
      // Unchecked bytes can remain in this state only after a truncated scan; any other fault has
      // already switched to Cp1250.
      if (Checked < Held.size()) {  // cut off inside a sequence: not UTF-8 after all
        State = TState::Cp1250;
        return Held;
      }
      EndUtf8(Held.size(), false);
      return Held;
    case TState::Utf16Le:
    case TState::Utf16Be:
      Out.clear();
      if (High != 0) {
        High = 0;
        Out += '?';
        ++ReplacedCount;
      }
      if (OddByte >= 0) {  // dropped, and counted
        OddByte = -1;
        ++ReplacedCount;
      }
      return Out;
    default:
      return {};
  }
}

size_t unicode_text::DecodeWholeFile(std::string& text, size_t& size, size_t room) {
  const std::string_view all(text.data(), size);
  const TMark found = ByteOrderMark(all);
  if (found == TMark::Utf16Le || found == TMark::Utf16Be) {
    TTextDecoder decoder;
    std::string out(decoder.Feed(all));
    out += decoder.Finish();
    size = out.size();
    out.resize(size + room);
    text = std::move(out);
    return decoder.Replaced();
  }
  const size_t mark = MarkSize(found);
  const size_t dataEnd =
      static_cast<size_t>(line_rules::DataEnd(all.data(), all.data() + size) - all.data());
  // Nearly every Windows-1250 file shows itself at its first byte above 127.
  size_t high = mark;
  while (high < dataEnd && static_cast<unsigned char>(all[high]) < 0x80) ++high;
  bool truncated = false;
  const bool utf8 =
      (high < dataEnd || mark != 0) &&
      WellFormedUtf8Length(all.substr(high, dataEnd - high), truncated) == dataEnd - high;
  if (utf8) {
    size_t replaced = 0;
    char* base = text.data();
    std::memmove(base, base + mark, high - mark);
    char* end = Utf8ToCp1250(base + high, base + dataEnd, base + high - mark, replaced);
    size = static_cast<size_t>(end - base);
    return replaced;
  }
  if (mark != 0) {
    std::memmove(text.data(), text.data() + mark, size - mark);
    size -= mark;
  }
  return 0;
}
