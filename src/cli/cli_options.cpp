#include "cli/cli_options.h"

#include <string_view>

namespace {

const char* ModeOption(TCliMode mode) {
  switch (mode) {
    case TCliMode::Find:
      return "--find";
    case TCliMode::Answer:
      return "--answer";
    default:
      return "--stdin";
  }
}

// The command line as read so far.
struct TParse {
  TCliOptions Options;
  std::optional<TCliMode> Info;    // the first of --help and --version
  std::optional<TCliMode> Lookup;  // --find, --answer or --stdin
  bool LookupOnly = false;         // an option that means something to a lookup alone
  std::string Stray;               // the first argument that is no option
};

// One option and its value: "--name=value", or "--name value" for the options that take one.
struct TArgument {
  std::string_view Name;
  std::string Value;
};

// The argument at argv[i], or none and the problem with it; `i` moves past a value taken from
// the next argument.
std::optional<TArgument> ReadArgument(int argc, const char* const* argv, int& i,
                                      std::string& problem) {
  const std::string_view arg = argv[i];
  std::string_view name = arg;
  std::optional<std::string_view> inlineValue;
  if (arg.starts_with("--")) {
    if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
  }
  const bool takesValue =
      name == "--find" || name == "-f" || name == "--answer" || name == "--section";
  if (inlineValue && !takesValue) {
    problem = "option '" + std::string(name) + "' takes no value";
    return std::nullopt;
  }
  TArgument argument{name, {}};
  if (takesValue) {
    if (inlineValue) {
      argument.Value = *inlineValue;
    } else if (i + 1 < argc) {
      argument.Value = argv[++i];
    } else {
      problem = "option '" + std::string(name) + "' needs a text";
      return std::nullopt;
    }
  }
  return argument;
}

// Takes one argument (`arg` as given); gives a problem, or an empty text.
std::string ApplyArgument(TParse& parse, std::string_view arg, const TArgument& argument) {
  const std::string_view name = argument.Name;
  TCliOptions& options = parse.Options;
  if (name == "--help" || name == "--version") {
    if (!parse.Info) parse.Info = name == "--help" ? TCliMode::Help : TCliMode::Version;
  } else if (name == "--find" || name == "-f" || name == "--answer" || name == "--stdin") {
    const TCliMode mode = name == "--answer"  ? TCliMode::Answer
                          : name == "--stdin" ? TCliMode::Stdin
                                              : TCliMode::Find;
    if (parse.Lookup && *parse.Lookup != mode)
      return std::string(ModeOption(*parse.Lookup)) + " and " + ModeOption(mode) +
             " cannot be used together";
    parse.Lookup = mode;
    options.Text = argument.Value;
  } else if (name == "--json") {
    options.Json = parse.LookupOnly = true;
  } else if (name == "--source") {
    options.Source = parse.LookupOnly = true;
  } else if (name == "--translation") {
    options.Translation = parse.LookupOnly = true;
  } else if (name == "--prefix" || name == "--contains") {
    options.FullTextSearch = name == "--contains";
    parse.LookupOnly = true;
  } else if (name == "--all-sections") {
    options.AllSections = parse.LookupOnly = true;
    options.Sections.clear();
  } else if (name == "--section") {
    options.AllSections = false;
    options.Sections.push_back(argument.Value);
    parse.LookupOnly = true;
  } else if (arg.starts_with("-")) {
    return "unknown option '" + std::string(arg) + "'";
  } else if (parse.Stray.empty()) {
    parse.Stray = arg;
  }
  return {};
}

// The mode the whole command line asks for; a problem, or an empty text.
std::string Conclude(TParse& parse) {
  TCliOptions& options = parse.Options;
  if (parse.Info) {
    options.Mode = *parse.Info;
    return {};
  }
  if (!parse.Lookup) return parse.LookupOnly ? "--find, --answer or --stdin is missing" : "";
  if (!parse.Stray.empty()) return "unexpected argument '" + parse.Stray + "'";
  if (*parse.Lookup == TCliMode::Answer && options.Json)
    return "--answer and --json cannot be used together";
  options.Mode = *parse.Lookup;
  return {};
}

TCliOptions Failure(std::string problem) {
  TCliOptions options;
  options.Mode = TCliMode::Error;
  options.Problem = std::move(problem);
  return options;
}

}  // namespace

TCliOptions ParseCommandLine(int argc, const char* const* argv) {
  TParse parse;
  std::string problem;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::optional<TArgument> argument = ReadArgument(argc, argv, i, problem);
    if (!argument) return Failure(std::move(problem));
    problem = ApplyArgument(parse, arg, *argument);
    if (!problem.empty()) return Failure(std::move(problem));
  }
  problem = Conclude(parse);
  if (!problem.empty()) return Failure(std::move(problem));
  return parse.Options;
}
