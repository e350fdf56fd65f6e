/*
 * Reads a whole regular file into memory and hands it on as text without its mark. ReadFileText
 * drives the steps: read the bytes, look at the mark, convert UTF-16 to UTF-8, then refuse control
 * characters. Bytes without a mark are passed on undecoded, and the caller finds out with
 * FirstBadUtf8 or RequireUtf8 whether they are UTF-8. Errors are raised with the path and, where a
 * place in the text is known, its line.
 */
#include "translated_files/file_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "glossary_files/open_text_file.h"
#include "platform_core/cp1250.h"
#include "platform_core/in_out_error.h"
#include "platform_core/text_decoder.h"
#include "translated_files/read_support.h"

namespace translated {

namespace {

// 4 MiB; the cancel flag is looked at between pieces of this size.
constexpr size_t kChunk = size_t{4} << 20;

// Takes the codes of EInOutError and IoCodeFromErrno, not errno values.
QString OpenErrorText(int code) {
  switch (code) {
    case 2:
      return QStringLiteral("soubor neexistuje");
    case 3:
      return QStringLiteral("složka na cestě k souboru neexistuje");
    case 4:
      return QStringLiteral("příliš mnoho otevřených souborů");
    case 5:
      return QStringLiteral("přístup k souboru odepřen");
    default:
      return QStringLiteral("soubor nelze přečíst (%1)")
          .arg(QString::fromStdString(IoErrorText(code)));
  }
}

}  // namespace

int OpenRegularFile(const QString& path, off_t& size) {
  const std::string name = path.toStdString();
  struct stat st {};
  // Checked before opening, because opening a FIFO can wait for a writer. When stat itself fails,
  // the open below is left to report why.
  if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    Fail(path, 0, QStringLiteral("není to obyčejný soubor (složka, roura nebo zařízení)"));
  try {
    return OpenTextFile(name, size);
  } catch (const EInOutError& e) {
    Fail(path, 0, OpenErrorText(e.ErrorCode));
  }
}

// May give fewer bytes than asked for, and 0 at the end of the file, so callers have to loop.
ssize_t ReadSome(const QString& path, const TFileDescriptor& file, char* to, size_t count) {
  const ssize_t n = file.Read(to, count);
  if (n < 0) Fail(path, 0, OpenErrorText(IoCodeFromErrno(errno, path.toStdString())));
  return n;
}

namespace {

// The file's bytes: as many as its size says, in pieces so that a cancel is seen, then
// whatever it has grown by since.
std::string ReadAll(const QString& path, const std::atomic<bool>* cancel) {
  off_t size = 0;
  const TFileDescriptor file(OpenRegularFile(path, size));
  std::string bytes(static_cast<size_t>(size), '\0');
  const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
  size_t got = 0;
  // Starts above 0 so that a file whose size is given as 0 still reaches the second loop.
  ssize_t n = 1;
  while (got < bytes.size() && n > 0 && !cancelled()) {
    n = ReadSome(path, file, bytes.data() + got, std::min(kChunk, bytes.size() - got));
    got += static_cast<size_t>(std::max<ssize_t>(n, 0));
  }
  // Cuts off the zero bytes that were not overwritten when the file shrank or the read was
  // cancelled.
  bytes.resize(got);
  char piece[1 << 16];
  while (n > 0 && !cancelled() && (n = ReadSome(path, file, piece, sizeof piece)) > 0)
    bytes.append(piece, static_cast<size_t>(n));
  // A cancel ends either loop with the bytes incomplete, so the flag is checked again before they
  // are returned.
  CheckCancel(cancel);
  return bytes;
}

}  // namespace

std::string Utf16ToUtf8(const QString& path, std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  // Reads bytes i and i + 1; the length checks below must come before each call.
  const auto unit = [&](size_t i) {
    const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  const auto bad = [&]() {
    // The line is counted in the UTF-8 made so far, which holds all the line ends before the bad
    // unit.
    Fail(path, LineOfOffset(out, out.size()), QStringLiteral("neplatný text v UTF-16"));
  };
  for (size_t i = 0; i < bytes.size(); i += 2) {
    if (i + 1 >= bytes.size()) bad();
    char32_t c = unit(i);
    if (c >= 0xDC00 && c <= 0xDFFF) bad();
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 3 >= bytes.size()) bad();
      const char16_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) bad();
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
      // step of 2 then skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    cp1250::AppendUtf8(out, c);
  }
  return out;
}

namespace {

// A table of the bytes that no text file holds.
constexpr std::array<bool, 256> NotTextBytes() {
  std::array<bool, 256> table{};
  // Bytes from 0x20 up are let through, including those above 0x7F, which UTF-8 and Windows-1250
  // use for letters.
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  for (const int c : {9, 10, 11, 12, 13, 27}) table[c] = false;  // TAB, LF, VT, FF, CR, ESC
  return table;
}

}  // namespace

void RequireText(const QString& path, std::string_view bytes, int firstLine) {
  static constexpr std::array<bool, 256> kNotText = NotTextBytes();
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (!kNotText[byte]) continue;
    Fail(path, firstLine - 1 + LineOfOffset(bytes, i),
         QStringLiteral("není to textový soubor (řídicí znak 0x%1)")
             .arg(byte, 2, 16, QLatin1Char('0')));
  }
}

TFileText ReadFileText(const QString& path, const std::atomic<bool>* cancel) {
  TFileText text;
  text.Bytes = ReadAll(path, cancel);
  // A view into text.Bytes, not to be used once that string has changed. The conversion below
  // finishes its new string before the old one is replaced.
  const std::string_view all = text.Bytes;
  if (all.starts_with("\xEF\xBB\xBF")) {
    text.Mark = TTextMark::Utf8;
    text.Bytes.erase(0, 3);
  } else if (all.starts_with("\xFF\xFE") || all.starts_with("\xFE\xFF")) {
    text.Mark = TTextMark::Utf16;
    text.Bytes = Utf16ToUtf8(path, all.substr(2), all[0] == '\xFE');
  }
  CheckCancel(cancel);
  // Has to follow the conversion: in UTF-16 every ASCII letter has a zero byte, which would be
  // refused as a control character.
  RequireText(path, text.Bytes);
  return text;
}

size_t FirstBadUtf8(std::string_view bytes) {
  bool truncated = false;
  // The length of the well-formed beginning is also the offset of the first bad byte.
  const size_t good = unicode_text::WellFormedUtf8Length(bytes, truncated);
  return good == bytes.size() ? std::string_view::npos : good;
}

void RequireUtf8(const QString& path, std::string_view bytes) {
  const size_t bad = FirstBadUtf8(bytes);
  if (bad != std::string_view::npos)
    Fail(path, LineOfOffset(bytes, bad), QStringLiteral("neplatný text v UTF-8"));
}

}  // namespace translated
