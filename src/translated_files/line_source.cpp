#include "translated_files/line_source.h"

#include <algorithm>

#include "translated_files/read_support.h"

namespace translated {

namespace {

constexpr size_t kPiece = size_t{1} << 20;

}  // namespace

namespace {

int Open(const QString& path, off_t& size) { return OpenRegularFile(path, size); }

}  // namespace

TLineSource::TLineSource(const QString& path, const std::atomic<bool>* cancel)
    : Path(path), Cancel(cancel), File(Open(path, Unread)) {
  Fill();
  const std::string_view start = Buffer;
  if (start.starts_with("\xEF\xBB\xBF")) {
    TextMark = TTextMark::Utf8;
    Pos = Scanned = 3;
  } else if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
    TextMark = TTextMark::Utf16;
    while (Fill()) {
    }
    Buffer = Utf16ToUtf8(path, std::string_view(Buffer).substr(2), Buffer[0] == '\xFE');
  }
}

// Appends the next piece of the file to what is left of Buffer; false at the end of the file.
bool TLineSource::Fill() {
  if (End) return false;
  CheckCancel(Cancel);
  if (Pos > 0) {
    Buffer.erase(0, Pos);
    Scanned -= Pos;
    Pos = 0;
  }
  // As much as is left by the file's size, so that a small file is one small read.
  const size_t piece =
      std::clamp<size_t>(static_cast<size_t>(std::max<off_t>(Unread, 0)) + 1, 4096, kPiece);
  const size_t had = Buffer.size();
  Buffer.resize(had + piece);
  const ssize_t n = ReadSome(Path, File, Buffer.data() + had, piece);
  Buffer.resize(had + static_cast<size_t>(n));
  Unread -= n;
  End = n == 0;
  return !End;
}

bool TLineSource::Next(std::string_view& line) {
  for (;;) {
    const size_t nl = Buffer.find('\n', Scanned);
    if (nl != std::string::npos || (End && Pos < Buffer.size())) {
      const size_t end = nl == std::string::npos ? Buffer.size() : nl;
      line = std::string_view(Buffer).substr(Pos, end - Pos);
      Pos = Scanned = end + (nl == std::string::npos ? 0 : 1);
      RequireText(Path, line, ++Line);
      return true;
    }
    Scanned = Buffer.size();
    if (!Fill() && Pos >= Buffer.size()) return false;
  }
}

}  // namespace translated
