/*
 * Decides which sections a lookup searches and words the note on those left out. ChooseSections
 * starts with every section ticked; names from the command line clear that and tick their matches,
 * otherwise the settings file may untick some. Only that last case counts LeftOut, and NoteLeftOut
 * stays silent at zero.
 */
#include "cli/section_choice.h"

#include <algorithm>

#include "cli/lookup_glossary.h"
#include "platform_core/cp1250.h"
#include "settings_file/settings_file.h"

namespace {

// Ticks the sections whose Name is `name`, or else those whose Label is; false when none is.
bool TickNamed(const TTLarray& lists, const std::string& name, std::vector<bool>& enabled) {
  // Labels are tried only when no Name matches, so a Name hides an equal Label elsewhere. Sections
  // sharing the matched text are all ticked.
  for (const auto field : {&TTLlist::Name, &TTLlist::Label}) {
    bool known = false;
    for (size_t i = 0; i < lists.size(); ++i) {
      if (lists[i].*field != name) continue;
      enabled[i] = true;
      known = true;
    }
    if (known) return true;
  }
  return false;
}

// "'Name' (Label), ..." in list order, each pair once (UTF-8).
std::string ValidNames(const TTLarray& lists) {
  std::string names;
  std::vector<std::string> seen;
  for (const TTLlist& section : lists) {
    const std::string shown =
        "'" + cp1250::ToUtf8(section.Name) + "' (" + cp1250::ToUtf8(section.Label) + ")";
    if (std::find(seen.begin(), seen.end(), shown) != seen.end()) continue;
    seen.push_back(shown);
    names += (names.empty() ? "" : ", ") + shown;
  }
  return names;
}

}  // namespace

TSectionChoice ChooseSections(const TTLarray& lists, const TCliOptions& options,
                              const std::string& iniPath, const std::string& listPath) {
  TSectionChoice choice;
  choice.Enabled.assign(lists.size(), true);
  if (!options.Sections.empty()) {
    std::fill(choice.Enabled.begin(), choice.Enabled.end(), false);
    // Ticks add up over the names, and a repeated name changes nothing; one unknown name fails the
    // whole choice.
    for (const std::string& utf8 : options.Sections)
      if (!TickNamed(lists, cp1250::FromUtf8(utf8), choice.Enabled))
        throw ELookupError("no section named '" + utf8 + "' in " + listPath +
                           "; the sections (name and label) are " + ValidNames(lists));
  } else if (!options.AllSections && !iniPath.empty()) {
    // Without a settings path this is skipped and every section stays ticked.
    const TSectionStates states(iniPath);
    for (size_t i = 0; i < lists.size(); ++i) {
      choice.Enabled[i] = states.Read(lists[i].Name);
      if (!choice.Enabled[i]) ++choice.LeftOut;
    }
  }
  return choice;
}

std::string LeftOutNote(size_t leftOut, size_t total) {
  return "trelvana: " + std::to_string(leftOut) + " of " + std::to_string(total) +
         " sections are not searched, as the window's settings untick them; --all-sections "
         "searches every section, --section NAME the ones named\n";
}

void NoteLeftOut(size_t leftOut, size_t enabled, TOutput& err) {
  if (leftOut == 0 || !err.Terminal()) return;
  // The total is rebuilt from both counts: 3 left out and 9 enabled read "3 of 12".
  err.Put(LeftOutNote(leftOut, enabled + leftOut));
  // Without this the short note would wait in the buffer until it fills or the output is
  // destroyed.
  err.Flush();
}
