// What another program offers on a Wayland clipboard, as the clipboard reads it: the text
// type chosen from the offered types, the password manager's secret hint, the pipe read with
// its size cap, and the bytes turned into Windows-1250 text.
//
// The input: a byte whose bits offer our text types and three other types, a byte that sets
// the cap (near the offered size, or a multiple of 32), then further type names, one a line, up
// to the first NUL, and after it the offered bytes.
#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/offer_text.h"
#include "platform/pipe_transfer.h"
#include "platform_core/cp1250.h"

namespace {

// The text types, best first, written out again.
const char* const kText[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT",
                             "STRING"};
const char* const kOther[] = {kOwnMarkType, kPasswordHintType, "text/html"};

std::optional<QByteArray> ThroughPipe(std::string_view bytes, qsizetype cap) {
  int ends[2];
  FUZZ_CHECK(pipe2(ends, O_CLOEXEC) == 0);
  // Short offers fit the pipe's buffer whole.
  FUZZ_CHECK(write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  close(ends[1]);
  std::optional<QByteArray> got;
  bool done = false;
  TPipeReader reader(
      ends[0],
      [&](std::optional<QByteArray> result) {
        FUZZ_CHECK(!done);
        done = true;
        got = std::move(result);
      },
      kTransferTimeoutMs, cap);
  reader.Wait();
  FUZZ_CHECK(done && reader.Finished());
  return got;
}

bool ValidUtf8(std::string_view bytes) {
  const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return QString::fromUtf8(raw).toUtf8() == raw;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The pipe reader's notifier and timer want an application object.
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t nul = rest.find('\0');
  if (nul == std::string_view::npos) return 0;
  std::vector<std::string> offered;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(data[0] & (1 << bit))) continue;
    offered.emplace_back(bit < 5 ? kText[bit] : kOther[bit - 5]);
  }
  bool ownMark = data[0] & 0x20;
  std::string_view names = rest.substr(0, nul);
  while (!names.empty()) {
    const size_t end = std::min(names.find('\n'), names.size());
    offered.emplace_back(names.substr(0, end));
    ownMark = ownMark || offered.back() == kOwnMarkType;
    names.remove_prefix(std::min(end + 1, names.size()));
  }
  // Offered in any order; the best type wins whatever its place.
  std::rotate(offered.begin(), offered.begin() + (offered.empty() ? 0 : data[1] % offered.size()),
              offered.end());
  const std::string_view bytes = rest.substr(nul + 1);

  std::optional<std::string> best;
  for (const char* type : kText)
    if (!best && std::find(offered.begin(), offered.end(), type) != offered.end()) best = type;
  FUZZ_CHECK(PreferredTextType(offered) == best);
  FUZZ_CHECK(Offers(offered, kOwnMarkType) == ownMark);

  // The hint's value: "secret", C terminators after it allowed.
  std::string_view hint = bytes;
  while (!hint.empty() && hint.back() == '\0') hint.remove_suffix(1);
  FUZZ_CHECK(IsSecretHint(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))) ==
             (hint == "secret"));

  // The cap right at the offer's size, or coarse.
  const qsizetype cap = data[1] & 0x80
                            ? (data[1] & 0x7F) * 32
                            : std::max<qsizetype>(0, qsizetype(bytes.size()) + data[1] % 5 - 2);
  const std::optional<QByteArray> read = ThroughPipe(bytes, cap);
  if (qsizetype(bytes.size()) > cap) {
    FUZZ_CHECK(!read);
    return 0;
  }
  FUZZ_CHECK(read && std::string_view(read->constData(), size_t(read->size())) == bytes);

  const std::string text = OfferedTextToCp1250(*read);
  const std::string_view cut = bytes.substr(0, bytes.find('\0'));
  FUZZ_CHECK(text.find('\0') == std::string::npos);
  FUZZ_CHECK(cp1250::FromUtf8(cp1250::ToUtf8(text)) == text);
  if (ValidUtf8(cut)) {
    // One Windows-1250 byte per code point, "?" where the code page has none.
    FUZZ_CHECK_BYTES(text, cp1250::FromUtf8(cut));
    const QString decoded = QString::fromUtf8(cut.data(), qsizetype(cut.size()));
    FUZZ_CHECK(text.size() == size_t(decoded.toUcs4().size()));
  }
  // Our own text, offered back as UTF-8, comes back byte for byte.
  const std::string own(cut);
  FUZZ_CHECK_BYTES(OfferedTextToCp1250(QByteArray::fromStdString(cp1250::ToUtf8(own))), own);
  return 0;
}
