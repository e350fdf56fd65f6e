/*
 * Pins the numeric I/O error codes and the texts shown for them. IoCodeFromErrno turns an errno
 * value and a path into a code, IoErrorText gives the text of a code, EInOutError carries both,
 * and ErrorBoxText finishes a message for display. Tables state the expected result of each step,
 * and a sweep over errno values catches numbers that pass through untranslated.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>

#include "platform_core/error_text.h"
#include "platform_core/in_out_error.h"
#include "support/temp_folder.h"

namespace {

TEST(IoErrorTextTest, GivesTheRunTimeLibraryTexts) {
  // Codes without a text of their own, 0 and 7 among them, fall back to "I/O error" and the
  // number.
  const std::pair<int, std::string> cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {7, "I/O error 7"},
      {0, "I/O error 0"},
      {1117, "I/O error 1117"},
  };
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(IoErrorText(code), text);
    const EInOutError error(code);
    EXPECT_EQ(error.ErrorCode, code);
    EXPECT_EQ(std::string(error.what()), text);
  }
}

TEST(IoCodeFromErrnoTest, MapsSystemErrorsToTheirCodes) {
  TTempFolder dir;
  WriteBytes(dir / "file", "x");
  struct Case {
    int Err;
    std::string Path;
    int Code;
  };
  // ENOENT alone does not tell a missing file from a missing folder, so the path decides: 2 where
  // the file's folder exists, 3 where it does not. A bare relative name gives 2.
  const Case cases[] = {
      {ENOENT, dir / "none.txt", 2},
      {ENOENT, dir / "nofolder/none.txt", 3},
      {ENOENT, "relative-none.txt", 2},
      {ENOTDIR, dir / "file/x.txt", 3},
      {ENAMETOOLONG, dir / "x", 3},
      {EMFILE, dir / "x", 4},
      {ENFILE, dir / "x", 4},
      {EACCES, dir / "x", 5},
      {EPERM, dir / "x", 5},
      {EISDIR, dir.Path, 5},
      {EROFS, dir / "x", 5},
      {ENOSPC, dir / "x", 101},
      {EDQUOT, dir / "x", 101},
      {EIO, dir / "x", 1117},  // not 5, which would read as "File access denied"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path + " errno " + std::to_string(c.Err));
    EXPECT_EQ(IoCodeFromErrno(c.Err, c.Path), c.Code);
  }
}

TEST(IoCodeFromErrnoTest, EveryOtherErrorGetsTheGenericCode) {
  // Passed through, EINTR (4) would read "Too many open files", ENETDOWN (100) "Read beyond
  // end of file", ENETUNREACH (101) "Disk full".
  const std::set<int> named = {ENOENT, ENOTDIR, ENAMETOOLONG, EMFILE, ENFILE, EACCES,
                               EPERM,  EISDIR,  EROFS,        ENOSPC, EDQUOT};
  // Linux keeps its errno values below 4096, so the loop covers them, with 0 included.
  for (int err = 0; err < 4096; ++err) {
    if (named.count(err)) continue;
    SCOPED_TRACE("errno " + std::to_string(err));
    EXPECT_EQ(IoCodeFromErrno(err, "/x"), kOtherIoError);
  }
  EXPECT_EQ(IoErrorText(kOtherIoError), "I/O error 1117");
}

TEST(ErrorBoxTextTest, AddsAFullStopAfterCharactersAboveIt) {
  // The last byte has to be compared with '.' as an unsigned number. As a signed char, \xE8 would
  // be negative, fall below '.' and get no full stop.
  const std::pair<std::string, std::string> cases[] = {
      {"File not found", "File not found."},
      {"Unable to write to /a/t.ini", "Unable to write to /a/t.ini."},
      {"Done.", "Done."},
      {"I/O error 7", "I/O error 7."},        // '7' is above '.'
      {"Why?", "Why?."},                      // so is '?'
      {"Wow!", "Wow!"},                       // '!' is below
      {"(x)", "(x)"},                         // ')' is below
      {"a-", "a-"},                           // '-' is below
      {"a/", "a/."},                          // '/' is just above
      {"Chyba \xE8", "Chyba \xE8."},          // Windows-1250 'č'
      {"Chyba \xC4\x8D", "Chyba \xC4\x8D."},  // UTF-8 'č'
      {"", ""},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ErrorBoxText(text), shown);
  }
}

}  // namespace
