/*
 * Checks that a line is cut at its first TABs only, until the wanted number of fields is reached:
 * the last field keeps any further TABs.
 */
#include <gtest/gtest.h>

#include "ListService/ttl_types.h"

namespace {

struct Case {
  std::string Line;
  size_t Count;
  TStringArray Expected;
};

TEST(SplitFieldsTest, CutsAtTabsIntoAFixedNumberOfFields) {
  const Case cases[] = {
      {"any line", 0, {}},
      {"a\tb\tc", 1, {"a\tb\tc"}},
      {"", 3, {"", "", ""}},
      {"a", 3, {"a", "", ""}},
      {"a\tb", 3, {"a", "b", ""}},
      {"a\tb\tc\td", 3, {"a", "b", "c\td"}},
      {"\tb", 3, {"", "b", ""}},
      {"a\t\tc", 3, {"a", "", "c"}},
      {"a\tb\t", 3, {"a", "b", ""}},
      {"L\tN\tF\tX\tY", 4, {"L", "N", "F", "X\tY"}},
      {"L\tN", 4, {"L", "N", "", ""}},
      {" a \t b ", 2, {" a ", " b "}},
      {std::string("a\0b\tc", 5), 2, {std::string("a\0b", 3), "c"}},
  };
  for (const Case& c : cases) {
    // PrintToString escapes TAB and NUL, keeping them readable in a failure message.
    SCOPED_TRACE(testing::PrintToString(c.Line) + " into " + std::to_string(c.Count));
    // The vector's size sets the number of fields; the old text would show wherever a missing
    // field is not emptied.
    TStringArray fields(c.Count, "stale");
    SplitFields(c.Line, fields, '\t');
    EXPECT_EQ(fields, c.Expected);
  }
}

}  // namespace
