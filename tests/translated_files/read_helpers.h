// Reading a translated file written by the test, and comparing its strings with a table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "translated_files/translated_file.h"

inline const std::string kFixtures = TRANSLATED_FIXTURES;

inline TTranslatedFile ReadPath(const std::string& path,
                                const TTranslatedReadOptions& options = {}) {
  return ReadTranslatedFile(QString::fromStdString(path), options);
}

// Writes `bytes` as `name` in `folder` and reads it.
inline TTranslatedFile ReadBytes(const TTempFolder& folder, const std::string& name,
                                 const std::string& bytes,
                                 const TTranslatedReadOptions& options = {}) {
  WriteBytes(folder / name, bytes);
  return ReadPath(folder / name, options);
}

struct TReadError {
  std::string Message;
  int Line = -1;
};

// The error that reading `path` raises; a failure of the test when it reads.
inline TReadError ReadErrorOf(const std::string& path, const TTranslatedReadOptions& options = {}) {
  try {
    ReadPath(path, options);
  } catch (const ETranslatedFileError& e) {
    return {e.what(), e.Line};
  }
  ADD_FAILURE() << path << " read without an error";
  return {};
}

// A file that must fail: its bytes, the line the error names and a part of the Czech text.
struct TBadFile {
  const char* Name;
  std::string Text;
  int Line;
  const char* Says;
};

// Each case written as `fileName` in a temporary folder fails with "<path>:<line>: ..." that
// holds what it says.
inline void ExpectParseErrors(const std::string& fileName, const std::vector<TBadFile>& cases) {
  TTempFolder folder;
  for (const TBadFile& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(folder / fileName, c.Text);
    const TReadError e = ReadErrorOf(folder / fileName);
    EXPECT_EQ(e.Line, c.Line);
    EXPECT_EQ(e.Message.rfind(folder / fileName + ":" + std::to_string(c.Line) + ": ", 0), 0u)
        << e.Message;
    EXPECT_NE(e.Message.find(c.Says), std::string::npos) << e.Message;
  }
}

struct TExpected {
  int Line;
  const char* Id;  // nullptr: no id
  int Plural;
  const char* Source;
  const char* Target;
  TStringState State;
};

inline void ExpectStrings(const TTranslatedFile& file, const std::vector<TExpected>& expected) {
  ASSERT_EQ(file.Strings.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const TTranslatedString& s = file.Strings[i];
    const TExpected& e = expected[i];
    SCOPED_TRACE(testing::Message() << "string " << i << " (" << e.Source << ")");
    EXPECT_EQ(s.Line, e.Line);
    EXPECT_EQ(s.HasId, e.Id != nullptr);
    EXPECT_EQ(s.Id.toStdString(), e.Id ? e.Id : "");
    EXPECT_EQ(s.Plural, e.Plural);
    EXPECT_EQ(s.Source.toStdString(), e.Source);
    EXPECT_EQ(s.Target.toStdString(), e.Target);
    EXPECT_EQ(static_cast<int>(s.State), static_cast<int>(e.State));
  }
}
