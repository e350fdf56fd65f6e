/*
 * Reads the arguments in one pass and leaves the checks that need the whole line until after the
 * loop. Mode keeps its default until then, and help or version is settled before any lookup. A
 * problem ends the parse at once, with all gathered options reset and only the Error mode and its
 * text returned.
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
    default:
      return "--stdin";
  }
}

}  // namespace

TCliOptions ParseCommandLine(int argc, const char* const* argv) {
  TCliOptions options;
  std::optional<TCliMode> info;    // the first of --help and --version
  std::optional<TCliMode> lookup;  // --find, --answer or --stdin
  bool lookupOnly = false;         // an option that means something to a lookup alone
  std::string stray;               // the first argument that is no option
  auto fail = [&](std::string problem) {
    options = {};
    options.Mode = TCliMode::Error;
    options.Problem = std::move(problem);
    return options;
  };

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // "--name=value" or "--name value" for the options that take a value.
    std::string_view name = arg;
    // Optional, so that "--find=" counts as an empty text and not as a missing one. The split is
    // at the first equals sign: --find=a=b looks up a=b.
    std::optional<std::string_view> inlineValue;
    if (arg.starts_with("--")) {
      if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
      }
    }
    const bool takesValue =
        name == "--find" || name == "-f" || name == "--answer" || name == "--section";
    if (inlineValue && !takesValue)
      return fail("option '" + std::string(name) + "' takes no value");
    std::string value;
    if (takesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it looks like: "--find --json" looks up the text
        // --json and does not turn JSON on.
        value = argv[++i];
      } else {
        return fail("option '" + std::string(name) + "' needs a text");
      }
    }

    if (name == "--help" || name == "--version") {
      if (!info) info = name == "--help" ? TCliMode::Help : TCliMode::Version;
    } else if (name == "--find" || name == "-f" || name == "--answer" || name == "--stdin") {
      const TCliMode mode = name == "--answer"  ? TCliMode::Answer
                            : name == "--stdin" ? TCliMode::Stdin
                                                : TCliMode::Find;
      // Repeating the same mode is allowed, and its later text replaces the earlier one.
      if (lookup && *lookup != mode)
        return fail(std::string(ModeOption(*lookup)) + " and " + ModeOption(mode) +
                    " cannot be used together");
      lookup = mode;
      options.Text = value;
    } else if (name == "--json") {
      options.Json = lookupOnly = true;
    } else if (name == "--source") {
      options.Source = lookupOnly = true;
    } else if (name == "--translation") {
      options.Translation = lookupOnly = true;
    } else if (name == "--prefix" || name == "--contains") {
      options.FullTextSearch = name == "--contains";
      lookupOnly = true;
    } else if (name == "--all-sections") {
      options.AllSections = lookupOnly = true;
      // This option and --section cancel each other, so the order counts: "--section A
      // --all-sections --section B" leaves only B.
      options.Sections.clear();
    } else if (name == "--section") {
      options.AllSections = false;
      options.Sections.push_back(value);
      lookupOnly = true;
    } else if (arg.starts_with("-")) {
      // A lone "-" ends here too.
      return fail("unknown option '" + std::string(arg) + "'");
    } else if (stray.empty()) {
      stray = arg;
    }
  }

  // Comes before the lookup checks, so "--help --json" prints the help instead of asking for a
  // lookup option. An unknown option has already failed in the loop, even beside --help.
  if (info) {
    options.Mode = *info;
    return options;
  }
  if (!lookup) {
    if (lookupOnly) return fail("--find, --answer or --stdin is missing");
    // Mode is still Window here, and a stray argument goes unreported.
    return options;
  }
  if (!stray.empty()) return fail("unexpected argument '" + stray + "'");
  if (*lookup == TCliMode::Answer && options.Json)
    return fail("--answer and --json cannot be used together");
  options.Mode = *lookup;
  return options;
}
