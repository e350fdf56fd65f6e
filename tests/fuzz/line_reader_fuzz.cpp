// The line reader: ReadLines over a file of the input's bytes, with a read size taken from
// the input, and TLineCutter fed in pieces of changing size, both against the line rules
// written out plainly. The first two bytes choose the sizes; the rest is the file. Once per
// run a FIFO stands at the path: it is refused at once (code 5), never waited on.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "glossary_files/glossary_files.h"
#include "glossary_files/line_cutter.h"
#include "platform_core/in_out_error.h"
#include "platform_core/text_decoder.h"

namespace {

// The non-comment lines: the data ends at the first byte 26, LF ends a line, CR is dropped,
// empty lines are skipped.
std::vector<std::string> RuleLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  const auto emit = [&] {
    if (!line.empty() && line[0] != '/') lines.push_back(line);
    line.clear();
  };
  for (const char c : bytes) {
    if (c == '\n')
      emit();
    else if (c != '\r')
      line += c;
  }
  emit();
  return lines;
}

std::vector<std::string> Fields(const std::string& line, size_t count) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (size_t k = 0; k + 1 < count; ++k) {
    const size_t tab = line.find('\t', from);
    fields.push_back(line.substr(std::min(from, line.size()), tab - std::min(from, tab)));
    from = tab == std::string::npos ? line.size() : tab + 1;
  }
  fields.push_back(line.substr(std::min(from, line.size())));
  return fields;
}

// A file in memory that ReadLines opens by its path.
int MemoryFile() {
  static const int fd = memfd_create("lines", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  return fd;
}

// A FIFO with no writer, as a section's file and as the section list: code 5, the target
// unchanged. A reader that waited for a writer would hang here.
void FifoIsRefused() {
  char folder[] = "/tmp/trelvana_lines_fuzz.XXXXXX";
  FUZZ_CHECK(mkdtemp(folder) != nullptr);
  const std::string fifo = std::string(folder) + "/items.txt";
  FUZZ_CHECK(mkfifo(fifo.c_str(), 0600) == 0);
  for (const int index : {0, -1}) {
    TTLarray sections(1);
    sections[0].Name = "S";
    int code = 0;
    try {
      ReadLines(sections, fifo, index);
    } catch (const EInOutError& e) {
      code = e.ErrorCode;
    }
    FUZZ_CHECK(code == 5 && sections.size() == 1 && sections[0].Items.empty());
  }
  unlink(fifo.c_str());
  rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool fifoChecked = (FifoIsRefused(), true);
  (void)fifoChecked;
  if (size < 2) return 0;
  // Read sizes of 1 to 300 bytes reach every chunk edge of short files.
  const size_t chunk = 1 + data[0] % 300;
  uint32_t seed = data[1] | 1u;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::vector<std::string> expected = RuleLines(bytes);

  // The cutter alone, in pieces of 0 to 2 * chunk bytes.
  std::vector<std::string> cut;
  TLineCutter cutter;
  bool more = true;
  for (size_t at = 0; more && at < bytes.size();) {
    seed = seed * 1103515245u + 12345u;
    const size_t piece = std::min<size_t>((seed >> 16) % (2 * chunk + 1), bytes.size() - at);
    more = cutter.Feed(bytes.substr(at, piece), [&](const std::string& l) { cut.push_back(l); });
    at += piece;
  }
  if (more) cutter.Finish([&](const std::string& l) { cut.push_back(l); });
  FUZZ_CHECK(cut == expected);

  // ReadLines, as a section's file and as the section list.
  const int fd = MemoryFile();
  FUZZ_CHECK(ftruncate(fd, 0) == 0);
  FUZZ_CHECK(pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // Reading converts a file that is UTF-8 or UTF-16 first; the streaming decoder says to what.
  TTextDecoder decoder;
  std::string text(decoder.Feed(bytes));
  text += decoder.Finish();
  const std::vector<std::string> read = RuleLines(text);

  TTLarray sections(1);
  sections[0].Name = "S";
  ReadLines(sections, path, 0, chunk);
  FUZZ_CHECK(sections[0].Items.size() == read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    const std::vector<std::string> f = Fields(read[i], 3);
    const TTLitem& item = sections[0].Items[i];
    FUZZ_CHECK(item.Orig == f[0] && item.Tran == f[1] && item.Extra == f[2] && item.Sect == "S");
  }

  ReadLines(sections, path, -1, chunk);
  size_t listed = 0;
  for (const std::string& line : read) {
    const std::vector<std::string> f = Fields(line, 4);
    if (f[2].empty()) continue;
    FUZZ_CHECK(listed < sections.size());
    const TTLlist& s = sections[listed++];
    FUZZ_CHECK(s.Label == f[0] && s.Name == f[1] && s.FileName == f[2] && s.Extra == f[3]);
    FUZZ_CHECK(s.Items.empty());
  }
  FUZZ_CHECK(listed == sections.size());
  return 0;
}
