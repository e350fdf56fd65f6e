// The translated-file readers over a file of the input's bytes: the first byte chooses the
// format (PO, XLIFF, delimited text), the rest is the file. A read ends in strings or in an
// error naming the file, never in a crash or a hang; every place lies inside the file. A PO
// file or delimited text that reads is written out again plainly (PO with every odd byte
// escaped, CSV with every field quoted) and must read back as the same strings.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "translated_files/translated_file.h"

namespace {

// The memory file, and a link to it for each extension.
struct TFiles {
  int Fd = -1;
  std::string Folder;
};

const TFiles& Files() {
  static const TFiles files = [] {
    TFiles f;
    f.Fd = memfd_create("translated", MFD_CLOEXEC);
    FUZZ_CHECK(f.Fd >= 0);
    char folder[] = "/tmp/trelvana_translated_fuzz.XXXXXX";
    FUZZ_CHECK(mkdtemp(folder) != nullptr);
    f.Folder = folder;
    const std::string target = "/proc/self/fd/" + std::to_string(f.Fd);
    for (const char* name : {"/f.po", "/f.xlf", "/f.csv"})
      FUZZ_CHECK(symlink(target.c_str(), (f.Folder + name).c_str()) == 0);
    return f;
  }();
  return files;
}

TTranslatedFile Read(const std::string& name, std::string_view bytes, bool& failed) {
  const TFiles& f = Files();
  FUZZ_CHECK(ftruncate(f.Fd, 0) == 0);
  FUZZ_CHECK(pwrite(f.Fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
  const std::string path = f.Folder + name;
  // Delimited text and XML also end a line at a lone CR.
  const int lines = 1 + static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n') +
                                         std::count(bytes.begin(), bytes.end(), '\r'));
  failed = false;
  try {
    TTranslatedFile file = ReadTranslatedFile(QString::fromStdString(path));
    for (const TTranslatedString& s : file.Strings) FUZZ_CHECK(s.Line >= 1 && s.Line <= lines);
    return file;
  } catch (const ETranslatedFileError& e) {
    FUZZ_CHECK(std::string_view(e.what()).starts_with(path + ":"));
    FUZZ_CHECK(e.Line >= 0 && e.Line <= lines);
    failed = true;
    return {};
  }
}

// `text` as a PO string, every byte outside printable ASCII escaped.
std::string Quoted(const QString& text) {
  std::string out = "\"";
  for (const char c : text.toStdString()) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", b);
      out += escape;
    }
  }
  return out + "\"\n";
}

std::string AsPo(const TTranslatedFile& file) {
  std::string po;
  for (size_t i = 0; i < file.Strings.size(); ++i) {
    const TTranslatedString& s = file.Strings[i];
    if (s.Plural <= 0) {
      po += s.State == TStringState::Fuzzy ? "\n#, fuzzy\n" : "\n";
      if (s.HasId) po += "msgctxt " + Quoted(s.Id);
      po += "msgid " + Quoted(s.Source);
      // A plural entry of one form keeps no msgid_plural: any will do.
      const bool more = i + 1 < file.Strings.size() && file.Strings[i + 1].Plural == 1;
      if (s.Plural == 0)
        po += "msgid_plural " + Quoted(more ? file.Strings[i + 1].Source : QString());
    }
    po += s.Plural < 0 ? "msgstr " : "msgstr[" + std::to_string(s.Plural) + "] ";
    po += Quoted(s.Target);
  }
  return po;
}

std::string CsvField(const QString& text) {
  std::string field = "\"";
  for (const char c : text.toStdString())
    field += c == '"' ? std::string("\"\"") : std::string(1, c);
  return field + "\"";
}

// Delimited text written out again with a header row and every field quoted; a string with
// nothing in it would be a row of empty fields, which is no string, and is left out.
std::string AsCsv(TTranslatedFile& file) {
  const bool ids = !file.Strings.empty() && file.Strings[0].HasId;
  std::string csv = ids ? "id,source,target\n" : "source,target\n";
  std::erase_if(file.Strings, [](const TTranslatedString& s) {
    return s.Id.isEmpty() && s.Source.isEmpty() && s.Target.isEmpty();
  });
  for (const TTranslatedString& s : file.Strings)
    csv += (ids ? CsvField(s.Id) + "," : "") + CsvField(s.Source) + "," + CsvField(s.Target) + "\n";
  return csv;
}

bool SameStrings(const TTranslatedFile& a, const TTranslatedFile& b) {
  if (a.Strings.size() != b.Strings.size()) return false;
  for (size_t i = 0; i < a.Strings.size(); ++i) {
    const TTranslatedString &x = a.Strings[i], &y = b.Strings[i];
    if (x.HasId != y.HasId || x.Id != y.Id || x.Plural != y.Plural || x.Source != y.Source ||
        x.Target != y.Target || x.State != y.State)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kNames[] = {"/f.po", "/f.xlf", "/f.csv"};
  const std::string name = kNames[data[0] % 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool failed = false;
  TTranslatedFile file = Read(name, bytes, failed);
  if (failed || name == "/f.xlf") return 0;
  const std::string again = name == "/f.po" ? AsPo(file) : AsCsv(file);
  const TTranslatedFile read = Read(name, again, failed);
  if (failed || !SameStrings(file, read)) {
    FuzzPrint("written", again);
    FUZZ_CHECK(!failed && SameStrings(file, read));
  }
  return 0;
}
