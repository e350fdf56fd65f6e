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
#include "cli/lookup_glossary.h"
#include "cli/query_text.h"
#include "cli/section_choice.h"

namespace {

void PutError(TOutput& err, const std::string& line) {
  err.Put("trelvana: " + line + "\n");
  err.Flush();
}

void PutEntries(TOutput& out, const TMaster& master, const TSearchResult& result) {
  size_t nextExact = 0;
  for (size_t f = 0; f < result.Found.size() && !out.Failed(); ++f) {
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

// Lines of a file descriptor; what is written is flushed before each read that may wait, so
// a program talking to us line by line gets each answer before it sends the next query.
class TLineReader {
 public:
  TLineReader(int fd, TOutput& out) : Fd(fd), Out(out) {}

  // The next line without its LF; none at the end of input. Raises std::system_error when
  // reading fails.
  std::optional<std::string> Next() {
    for (;;) {
      if (const size_t lf = Buffer.find('\n', Start); lf != std::string::npos) {
        std::string line = Buffer.substr(Start, lf - Start);
        Start = lf + 1;
        return line;
      }
      if (AtEnd) {
        if (Start == Buffer.size()) return std::nullopt;
        std::string line = Buffer.substr(Start);
        Start = Buffer.size();
        return line;
      }
      Buffer.erase(0, Start);
      Start = 0;
      Out.Flush();
      char chunk[1 << 16];
      const ssize_t got = read(Fd, chunk, sizeof chunk);
      if (got < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category());
      }
      if (got == 0) AtEnd = true;
      Buffer.append(chunk, static_cast<size_t>(got));
    }
  }

 private:
  int Fd;
  TOutput& Out;
  std::string Buffer;
  size_t Start = 0;
  bool AtEnd = false;
};

// One query of --stdin, without the CR before its LF.
void AnswerLine(const TLookupGlossary& glossary, std::string line, size_t number, bool json,
                TOutput& out, TOutput& err) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::optional<std::string> box = BoxTextFromUtf8(line);
  if (!box) {
    const std::string message =
        "line " + std::to_string(number) + " of standard input is not valid UTF-8";
    if (json) {
      out.Put(JsonError(number, message));
    } else {
      PutError(err, message);
      out.Put("\n");
    }
    return;
  }
  const TSearchResult result = glossary.Search(*box);
  if (json) {
    out.Put(JsonResult(line.substr(0, line.find('\0')), *box, glossary, result));
  } else {
    PutEntries(out, glossary.Master(), result);
    out.Put("\n");
  }
}

// A person at a terminal learns why a term may be missing; scripts see nothing new.
void NoteLeftOut(const TLookupGlossary& glossary, TOutput& err) {
  const size_t leftOut = glossary.LeftOutSections();
  if (leftOut == 0 || !err.Terminal()) return;
  err.Put(LeftOutNote(leftOut, glossary.EnabledSections().size() + leftOut));
  err.Flush();
}

// The status after the output: a write error is told, a closed pipe ends quietly.
int Finish(TOutput& out, TOutput& err, int status) {
  out.Flush();
  if (const int error = out.WriteError()) {
    PutError(err, std::string("standard output: ") + std::strerror(error));
    return 2;
  }
  return status;
}

}  // namespace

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
  std::unique_ptr<TLookupGlossary> glossary;
  try {
    glossary = std::make_unique<TLookupGlossary>(folder, options);
  } catch (const std::exception& e) {
    PutError(err, e.what());
    return 2;
  }
  if (options.Mode != TCliMode::Stdin) NoteLeftOut(*glossary, err);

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
      out.Put(JsonResult(options.Text, *box, *glossary, result));
    else
      PutEntries(out, glossary->Master(), result);
    return Finish(out, err, result.Found.empty() ? 1 : 0);
  }

  TLineReader reader(inFd, out);
  size_t number = 0;
  try {
    while (!out.Failed()) {
      const std::optional<std::string> line = reader.Next();
      if (!line) break;
      AnswerLine(*glossary, std::move(*line), ++number, options.Json, out, err);
    }
  } catch (const std::system_error& e) {
    out.Flush();
    PutError(err, std::string("standard input: ") + std::strerror(e.code().value()));
    return 2;
  }
  return Finish(out, err, 0);
}
