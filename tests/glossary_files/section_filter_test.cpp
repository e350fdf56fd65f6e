// Reading a section file through a filter against reading it whole: on random files and
// chunks as small as one byte, the entries a filter accepts are exactly those of the whole
// reading that it accepts, in file order, with their notes; failures are the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "glossary_files/glossary_files.h"
#include "glossary_files/section_filter.h"
#include "platform_core/in_out_error.h"
#include "support/random_section.h"
#include "support/temp_folder.h"
#include "support/throws.h"

namespace {

// Every line is a candidate; an entry is kept when its Orig or Tran holds `Letter`.
class TLetterFilter : public TEntryFilter {
 public:
  explicit TLetterFilter(char letter) : Letter(letter) {}
  void CandidateLines(const char* text, size_t size, std::vector<size_t>& starts) const override {
    EXPECT_EQ(text[size - 1], '\n');
    for (size_t at = 0; at < size;
         at = static_cast<size_t>(
                  static_cast<const char*>(std::memchr(text + at, '\n', size - at)) - text) +
              1)
      starts.push_back(at);
  }
  bool Accepts(std::string_view orig, std::string_view tran) const override {
    return orig.find(Letter) != std::string_view::npos ||
           tran.find(Letter) != std::string_view::npos;
  }

 private:
  char Letter;
};

TEST(SectionFilterTest, KeepsWhatTheWholeReadingGivesThatTheFilterAccepts) {
  const TTempFolder folder;
  const std::string path = folder / "section.txt";
  std::mt19937 rng(7);
  TRandomSection files(rng);
  const TLetterFilter filters[] = {TLetterFilter('a'), TLetterFilter('\xE8'), TLetterFilter('\t')};
  for (int round = 0; round < 300; ++round) {
    WriteBytes(path, files.FileBytes(40));
    const TTLitems whole = ReadSectionFile(path, "S");
    for (const size_t chunk :
         {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}, ReadChunkBytes}) {
      const TLetterFilter& filter = filters[static_cast<size_t>(round) % std::size(filters)];
      SCOPED_TRACE("round " + std::to_string(round) + ", chunk " + std::to_string(chunk));
      std::vector<TTLitem> expected;
      for (size_t i = 0; i < whole.size(); ++i)
        if (filter.Accepts(whole.Orig(i), whole.Tran(i))) expected.push_back(whole[i]);
      const TTLitems kept = ReadMatchingEntries(path, "S", &filter, chunk);
      ASSERT_EQ(kept, expected);
      EXPECT_TRUE(ReadMatchingEntries(path, "S", nullptr, chunk).empty());
    }
  }
}

TEST(SectionFilterTest, FailsAsTheWholeReadingFails) {
  const TTempFolder folder;
  const TLetterFilter filter('a');
  const std::vector<std::string> paths = {folder / "missing.txt", folder.Path,
                                          "/proc/self/mem"};  // the last: its first read fails
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const int code = ThrowsIoCode([&] { ReadSectionFile(path, "S"); });
    EXPECT_NE(code, 0);
    EXPECT_EQ(ThrowsIoCode([&] { ReadMatchingEntries(path, "S", &filter); }), code);
    EXPECT_EQ(ThrowsIoCode([&] { ReadMatchingEntries(path, "S", nullptr); }), code);
  }
}

}  // namespace
