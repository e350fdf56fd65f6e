// A translated file read into its strings, for the term check: gettext PO, XLIFF 1.2 and 2.0,
// and delimited text (CSV, TSV, TXT), chosen by the file's extension and confirmed by its
// content. Texts are Unicode (QString) as the file holds them, not yet normalised.
#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

enum class TTranslatedFormat { Po, Xliff12, Xliff20, Delimited };

// Why a string is not checked, or None when it is.
enum class TStringState {
  Translated,     // checked
  Untranslated,   // empty target, or an XLIFF state new / needs-translation / initial
  Fuzzy,          // a PO entry flagged fuzzy: checked only with --include-fuzzy
  NotToTranslate  // an XLIFF unit with translate="no"
};

struct TTranslatedString {
  int Line = 0;  // 1-based: the msgstr / msgstr[N] line, the unit's start tag, the record's start
  bool HasId = false;  // the format gave an id (msgctxt, unit id, id column)
  QString Id;          // msgctxt, XLIFF id (2.0: "unit/segment"), id column
  int Plural = -1;     // N of msgstr[N]; -1 where the string has no plural index
  QString Source;      // msgid (or msgid_plural for N >= 1), <source>, the source column
  QString Target;      // msgstr, <target>, the target column
  TStringState State = TStringState::Translated;
};

struct TTranslatedFile {
  QString Path;
  TTranslatedFormat Format = TTranslatedFormat::Po;
  // Delimited text: the two characters \n, \r and \t in a text count as a blank when matching.
  bool EscapesAreBlanks = false;
  std::vector<TTranslatedString> Strings;  // in file order
};

struct TTranslatedReadOptions {
  // --columns SRC,TGT for delimited text: 1-based numbers or header names; empty: from the
  // header row, else columns 1 and 2.
  QString Columns;
  // Set from another thread to stop a read under way: the reader then raises ETranslatedCancelled.
  const std::atomic<bool>* Cancel = nullptr;
};

// A file that cannot be read or parsed, with the one line to show (UTF-8, Czech), which names
// the file and, for a parse error, the line.
class ETranslatedFileError : public std::runtime_error {
 public:
  ETranslatedFileError(const std::string& message, int line = 0)
      : std::runtime_error(message), Line(line) {}
  int Line;  // 0 where the error has no line
};

class ETranslatedCancelled : public std::runtime_error {
 public:
  ETranslatedCancelled() : std::runtime_error("cancelled") {}
};

// Reads `path` (UTF-8 path); raises ETranslatedFileError or ETranslatedCancelled.
TTranslatedFile ReadTranslatedFile(const QString& path, const TTranslatedReadOptions& options = {});

// Takes the strings of a file as they are read, so that a big file's strings need not all be
// held at once.
class TTranslatedStringSink {
 public:
  virtual ~TTranslatedStringSink() = default;
  // The number of strings the file will give at most, where a reader knows it early.
  virtual void Expect(size_t /*strings*/) {}
  // One string, in file order. `file` is the file as far as it is known (Path, Format,
  // EscapesAreBlanks), its Strings left empty.
  virtual void Take(const TTranslatedFile& file, TTranslatedString&& s) = 0;
};

// Reads `path` as ReadTranslatedFile does, handing each string to `sink` as soon as it is read;
// gives the file without its strings. An error may come after some strings were handed over.
TTranslatedFile ReadTranslatedStrings(const QString& path, const TTranslatedReadOptions& options,
                                      TTranslatedStringSink& sink);
