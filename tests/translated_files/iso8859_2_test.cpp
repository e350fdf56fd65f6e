/*
 * Compares the ISO-8859-2 conversion with iconv for each of the 256 byte values, then converts a
 * short string.
 */
#include "translated_files/iso8859_2.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// Every byte against the C library's own ISO-8859-2 converter.
TEST(Iso88592, EveryByteAsTheCLibraryConvertsIt) {
  iconv_t cd = iconv_open("UTF-16LE", "ISO-8859-2");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* inP = &in;
    char* outP = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(cd, &inP, &inLeft, &outP, &outLeft), static_cast<size_t>(-1)) << byte;
    // The two bytes are joined low byte first: for 0xE8 they are 0D 01, which gives 0x010D, the
    // letter č.
    EXPECT_EQ(iso8859_2::ToUnicode(static_cast<uint8_t>(byte)), out[0] | out[1] << 8) << byte;
  }
  iconv_close(cd);
  EXPECT_EQ(iso8859_2::ToQString("\xE8\xF8\xB9").toStdString(), "čřš");
}

}  // namespace
