/*
 * Builds the glossary a lookup searches: ReadList settles the options, the list of files and the
 * chosen sections, the items are loaded, and MakeMaster joins them for the search. The two
 * constructors differ in the middle step alone, LoadSections taking all entries and LoadMatching
 * those one query finds. The order is fixed, as each step reads what the one before left in Lists.
 * A list or section that cannot be read is raised as ELookupError.
 */
#include "cli/lookup_glossary.h"

#include <malloc.h>

#include <exception>
#include <filesystem>

#include "cli/section_choice.h"
#include "glossary_files/glossary_files.h"
#include "glossary_files/load_messages.h"
#include "glossary_files/section_loader.h"
#include "platform_core/cp1250.h"
#include "platform_core/error_text.h"
#include "settings_file/settings_file.h"

namespace {

// The window's progress text at the failing step, the file, and the error box's text.
[[noreturn]] void Fail(const std::string& step, const std::string& path, const std::exception& e) {
  throw ELookupError(step + " (" + path + "): " + ErrorBoxText(e.what()));
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overloads answer false instead of raising, so a path that cannot be examined
  // counts as absent.
  return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

// The stored search options, read as the window's creation reads them into its controls.
SearchOptions StoredOptions(const std::string& iniPath) {
  TPlainSettingsControls controls;
  if (!iniPath.empty()) ApplyStoredSettings(iniPath, controls);
  return {controls.State.SearchWhat1, controls.State.SearchWhat2, controls.State.SearchHow2};
}

}  // namespace

TLookupGlossary::TLookupGlossary(const TProgramFolder& folder, const TCliOptions& options) {
  const std::vector<bool> enabled = ReadList(folder, options);
  LoadSections(TextsFolder(folder.ProgramFolder));
  MakeMaster(enabled);
}

TLookupGlossary::TLookupGlossary(const TProgramFolder& folder, const TCliOptions& options,
                                 std::string_view boxText) {
  const std::vector<bool> enabled = ReadList(folder, options);
  LoadMatching(TextsFolder(folder.ProgramFolder), enabled, boxText);
  MakeMaster(enabled);
}

std::vector<bool> TLookupGlossary::ReadList(const TProgramFolder& folder,
                                            const TCliOptions& options) {
  Options_ = StoredOptions(folder.IniPath);
  // Either option replaces both stored columns: --source alone turns the translation column off,
  // whatever was stored.
  if (options.Source || options.Translation) {
    Options_.OrigSearch = options.Source;
    Options_.TranSearch = options.Translation;
  }
  if (options.FullTextSearch) Options_.FullTextSearch = *options.FullTextSearch;

  const std::string listPath = FilesListPath(folder.ProgramFolder);
  if (!FileExists(listPath))
    throw ELookupError(listPath + ": " + load_messages::NoFilesListNoSubstitute());
  try {
    ReadLines(Lists, listPath, -1);
  } catch (const std::exception& e) {
    Fail(load_messages::ReadingFilesList, listPath, e);
  }
  if (Lists.empty()) throw ELookupError(load_messages::NoSections);

  TSectionChoice choice = ChooseSections(Lists, options, folder.IniPath, listPath);
  LeftOut = choice.LeftOut;
  // A member of a local is not moved by a plain return, hence the std::move.
  return std::move(choice.Enabled);
}

void TLookupGlossary::LoadSections(const std::string& texts) {
  // As the window does: big blocks go back to the system when freed, for a lower peak.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  const std::vector<TSectionLoader::TSource> sources = TSectionLoader::SectionSources(Lists, texts);
  {
    TSectionLoader loader(sources);
    // Each section is loaded, the unticked ones too; j has to mean the same section in Lists,
    // sources and Index.
    for (size_t j = 0; j < Lists.size(); ++j) {
      try {
        Lists[j].Items = loader.Take(j);
      } catch (const std::exception& e) {
        // Always raises, so a section that failed never reaches the Index.
        SectionFailed(j, sources[j].Path, e);
      }
      Index.AddSection(j, Lists[j]);
    }
  }
  // The block above has ended the loader by now, so what it freed can go back to the system too.
  malloc_trim(0);
}

void TLookupGlossary::MakeMaster(const std::vector<bool>& enabled) {
  Master_ = ::BuildMaster(Lists, enabled);
  Index.SetMaster(Master_);
  for (size_t i = 0; i < Lists.size(); ++i)
    if (enabled[i]) Enabled.push_back(Lists[i].Name);
}

void TLookupGlossary::SectionFailed(size_t j, const std::string& path,
                                    const std::exception& e) const {
  Fail(load_messages::ReadingSection(cp1250::ToUtf8(Lists[j].Name)), path, e);
}
