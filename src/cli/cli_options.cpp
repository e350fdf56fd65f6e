/*
 * Turns the arguments into one TCliOptions, or into an Error with a one-line problem. The loop in
 * ParseCommandLine reads left to right and fails at the first argument it cannot take, while
 * ApplyMode and ApplyOption note in a TParse what was seen. Which options go together is mostly
 * settled afterwards by Conclude, so their order on the command line does not matter there. With
 * --help or --version given, Conclude is not asked.
 */
#include "cli/cli_options.h"

#include <string_view>

namespace {

const char* ModeOption(TCliMode mode) {
  switch (mode) {
    case TCliMode::Find:
      return "--find";
    case TCliMode::Answer:
      return "--answer";
    case TCliMode::Check:
      return "--check";
    default:
      return "--stdin";
  }
}

// A new option with a value must be named here as well as in ApplyOption or ApplyMode: without it,
// the option's "=value" is refused and a separate value is read as the next argument.
bool TakesValue(std::string_view name) {
  return name == "--find" || name == "-f" || name == "--answer" || name == "--section" ||
         name == "--ignore" || name == "--columns";
}

// What the arguments said so far.
struct TParse {
  TCliOptions Options;
  std::optional<TCliMode> Info;    // the first of --help and --version
  std::optional<TCliMode> Lookup;  // --find, --answer, --stdin or --check
  std::string LookupOnly;          // the first option that means something to a lookup alone
  std::string CheckOnly;           // the first option that means something to --check alone
  bool Shared = false;             // an option of lookups and --check
  std::vector<std::string> Stray;  // arguments that are no option
};

// A mode option; a problem when another mode was given before.
std::string ApplyMode(TParse& p, std::string_view name, const std::string& value) {
  const TCliMode mode = name == "--answer"  ? TCliMode::Answer
                        : name == "--stdin" ? TCliMode::Stdin
                        : name == "--check" ? TCliMode::Check
                                            : TCliMode::Find;
  // The same mode twice passes, and the later text replaces the earlier: --find a --find b looks
  // up b.
  if (p.Lookup && *p.Lookup != mode)
    return std::string(ModeOption(*p.Lookup)) + " and " + ModeOption(mode) +
           " cannot be used together";
  p.Lookup = mode;
  if (mode != TCliMode::Check && mode != TCliMode::Stdin) p.Options.Text = value;
  return {};
}

// Every other known option; false when `name` is none.
bool ApplyOption(TParse& p, std::string_view name, const std::string& value) {
  TCliOptions& o = p.Options;
  auto lookupOnly = [&] {
    if (p.LookupOnly.empty()) p.LookupOnly = name;
  };
  auto checkOnly = [&] {
    if (p.CheckOnly.empty()) p.CheckOnly = name;
  };
  if (name == "--json") {
    o.Json = p.Shared = true;
  } else if (name == "--source" || name == "--translation") {
    (name == "--source" ? o.Source : o.Translation) = true;
    lookupOnly();
  } else if (name == "--prefix" || name == "--contains") {
    o.FullTextSearch = name == "--contains";
    lookupOnly();
  } else if (name == "--all-sections") {
    o.AllSections = p.Shared = true;
    // --section A --all-sections --section B ends with B alone: this clears A, and the later
    // --section unsets AllSections.
    o.Sections.clear();
  } else if (name == "--section") {
    o.AllSections = false;
    o.Sections.push_back(value);
    p.Shared = true;
  } else if (name == "--include-fuzzy" || name == "--tsv") {
    (name == "--tsv" ? o.Tsv : o.IncludeFuzzy) = true;
    checkOnly();
  } else if (name == "--ignore" || name == "--columns") {
    (name == "--ignore" ? o.IgnoreFile : o.Columns) = value;
    checkOnly();
  } else {
    return false;
  }
  return true;
}

// The mode once every argument is read, or a problem.
std::string Conclude(TParse& p) {
  TCliOptions& o = p.Options;
  if (!p.Lookup) {
    if (!p.CheckOnly.empty()) return "--check is missing";
    if (!p.LookupOnly.empty() || p.Shared) return "--find, --answer or --stdin is missing";
    // No option of a mode was given: Mode stays Window, and stray arguments are dropped without a
    // word.
    return {};
  }
  if (*p.Lookup == TCliMode::Check) {
    if (!p.LookupOnly.empty()) return "--check and " + p.LookupOnly + " cannot be used together";
    if (p.Stray.empty()) return "--check needs a FILE";
    if (o.Json && o.Tsv) return "--json and --tsv cannot be used together";
    o.Files = p.Stray;
  } else {
    if (!p.CheckOnly.empty()) return "option '" + p.CheckOnly + "' needs --check";
    if (!p.Stray.empty()) return "unexpected argument '" + p.Stray.front() + "'";
    if (*p.Lookup == TCliMode::Answer && o.Json)
      return "--answer and --json cannot be used together";
  }
  o.Mode = *p.Lookup;
  return {};
}

}  // namespace

TCliOptions ParseCommandLine(int argc, const char* const* argv) {
  TParse p;
  // A failure starts from fresh options, so nothing read so far goes out with the Error.
  auto fail = [](std::string problem) {
    TCliOptions options;
    options.Mode = TCliMode::Error;
    options.Problem = std::move(problem);
    return options;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // "--name=value" or "--name value" for the options that take a value.
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Cut at the first '=', so --find=a=b looks up "a=b" and --find= an empty text. Only names
    // with two dashes are split: -f=x stays whole and ends as an unknown option.
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    if (inlineValue && !TakesValue(name))
      return fail("option '" + std::string(name) + "' takes no value");
    std::string value;
    if (TakesValue(name)) {
      if (!inlineValue && i + 1 >= argc)
        return fail("option '" + std::string(name) + "' needs a text");
      // The next argument is taken whatever it looks like: --find --json looks up the text
      // "--json". The ++i keeps the loop from reading it again as an option.
      value = inlineValue ? std::string(*inlineValue) : argv[++i];
    }
    if (name == "--help" || name == "--version") {
      if (!p.Info) p.Info = name == "--help" ? TCliMode::Help : TCliMode::Version;
    } else if (name == "--find" || name == "-f" || name == "--answer" || name == "--stdin" ||
               name == "--check") {
      if (std::string problem = ApplyMode(p, name, value); !problem.empty()) return fail(problem);
    } else if (!ApplyOption(p, name, value)) {
      if (arg.starts_with("-")) return fail("unknown option '" + std::string(arg) + "'");
      p.Stray.emplace_back(arg);
    }
  }
  // Bad arguments have failed in the loop by now, so --help --bad is still an Error, but --help
  // --tsv gives the help although --check is missing.
  if (p.Info) {
    p.Options.Mode = *p.Info;
    return p.Options;
  }
  if (std::string problem = Conclude(p); !problem.empty()) return fail(problem);
  return p.Options;
}
