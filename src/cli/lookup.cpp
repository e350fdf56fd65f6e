#include "cli/lookup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "cli/json_result.h"
#include "cli/line_reader.h"
#include "cli/lookup_glossary.h"
#include "cli/query_text.h"
#include "cli/section_choice.h"

namespace {

bool KeepToTheEnd = false;
// Reachable until the process ends; volatile, so that the store is not dropped as unread.
const TLookupGlossary* volatile KeptGlossary = nullptr;

void PutError(TOutput& err, const std::string& line) {
  err.Put("trelvana: " + line + "\n");
  // Flushed at once, since a --stdin run may go on long after the message.
  err.Flush();
}

void PutEntries(TOutput& out, const TMaster& master, const TSearchResult& result) {
  size_t nextExact = 0;
  for (size_t f = 0; f < result.Found.size() && !out.Failed(); ++f) {
    // The cursor moves only on a match, so Exact has to list its places in Found in ascending
    // order.
    const bool exact = nextExact < result.Exact.size() && result.Exact[nextExact] == f;
    if (exact) ++nextExact;
    const uint32_t pos = result.Found[f];
    out.Put(exact ? "*\t" : "\t");
    out.PutCp1250(master.Orig(pos));
    out.Put("\t");
    out.PutCp1250(master.Tran(pos));
    out.Put("\t");
    out.PutCp1250(master.Sect(pos));
    out.Put("\n");
  }
}

// One error record of --stdin: the message on standard error and an empty result line, or a
// JSON record, so that the output keeps one line per line of input.
void PutLineError(size_t number, const std::string& problem, bool json, TOutput& out,
                  TOutput& err) {
  const std::string message = "line " + std::to_string(number) + " of standard input " + problem;
  if (json) {
    out.Put(JsonError(number, message));
  } else {
    PutError(err, message);
    out.Put("\n");
  }
}

// One query of --stdin, without the CR before its LF. A line that is empty once its line end
// and what follows a NUL are gone finds nothing: a stray blank line in a list of terms is not
// a request for the whole glossary.
void AnswerLine(const TLookupGlossary& glossary, const TLineReader::TLine& read, size_t number,
                bool json, TOutput& out, TOutput& err) {
  if (read.TooLong) return PutLineError(number, "is longer than 64 MB", json, out, err);
  std::string_view line = read.Text;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::optional<std::string> box = BoxTextFromUtf8(line);
  if (!box) return PutLineError(number, "is not valid UTF-8", json, out, err);
  // Searched in its normal form, which the search would make of it, without another copy.
  MakeNormalForm(*box);
  const TSearchResult result = box->empty() ? TSearchResult{} : glossary.Search(*box);
  if (json) {
    PutJsonResult(out, line.substr(0, line.find('\0')), *box, glossary, result);
  } else {
    PutEntries(out, glossary.Master(), result);
    out.Put("\n");
  }
}

// The status after the output: a write error is told, a closed pipe ends quietly.
int Finish(TOutput& out, TOutput& err, int status) {
  // The last write may be the one that fails, so the error is read only after this flush.
  out.Flush();
  if (const int error = out.WriteError()) {
    PutError(err, std::string("standard output: ") + std::strerror(error));
    return 2;
  }
  return status;
}

// The glossary for the lookup, or none after telling why it cannot be loaded. One query reads
// only what it finds; the empty one lists everything.
std::unique_ptr<TLookupGlossary> LoadGlossary(const TCliOptions& options,
                                              const TProgramFolder& folder,
                                              const std::optional<std::string>& box, TOutput& err) {
  try {
    if (box && !box->empty()) return std::make_unique<TLookupGlossary>(folder, options, *box);
    return std::make_unique<TLookupGlossary>(folder, options);
  } catch (const std::exception& e) {
    PutError(err, e.what());
    return nullptr;
  }
}

}  // namespace

void KeepGlossaryToTheEnd() { KeepToTheEnd = true; }

int RunLookup(const TCliOptions& options, const TProgramFolder& folder, int inFd, TOutput& out,
              TOutput& err) {
  std::optional<std::string> box;
  if (options.Mode != TCliMode::Stdin) {
    box = BoxTextFromUtf8(options.Text);
    if (!box) {
      PutError(err, "the text to look up is not valid UTF-8");
      return 2;
    }
  }
  std::unique_ptr<TLookupGlossary> glossary = LoadGlossary(options, folder, box, err);
  if (!glossary) return 2;
  // Runs before the glossary would be freed, at every return below.
  struct TKeep {
    std::unique_ptr<TLookupGlossary>& Glossary;
    ~TKeep() {
      if (KeepToTheEnd) KeptGlossary = Glossary.release();
    }
  } keep{glossary};
  if (options.Mode != TCliMode::Stdin)
    NoteLeftOut(glossary->LeftOutSections(), glossary->EnabledSections().size(), err);

  if (options.Mode == TCliMode::Answer) {
    // The clipboard link puts back the last exact match's translation.
    const TSearchResult result = glossary->Search(*box);
    const std::optional<uint32_t> answer = AnswerPosition(result);
    if (!answer) return 1;
    out.PutCp1250(glossary->Master().Tran(result.Found[*answer]));
    out.Put("\n");
    return Finish(out, err, 0);
  }
  if (options.Mode == TCliMode::Find) {
    const TSearchResult result = glossary->Search(*box);
    if (options.Json)
      PutJsonResult(out, options.Text, *box, *glossary, result);
    else
      PutEntries(out, glossary->Master(), result);
    return Finish(out, err, result.Found.empty() ? 1 : 0);
  }

  TLineReader reader(inFd, out);
  size_t number = 0;
  try {
    while (!out.Failed()) {
      const std::optional<TLineReader::TLine> line = reader.Next();
      if (!line) break;
      AnswerLine(*glossary, *line, ++number, options.Json, out, err);
    }
  } catch (const std::system_error& e) {
    out.Flush();
    PutError(err, std::string("standard input: ") + std::strerror(e.code().value()));
    return 2;
  }
  return Finish(out, err, 0);
}
