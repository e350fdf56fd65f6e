/*
 * Sorts the strings of a translated file by state and looks for glossary terms whose translation
 * is missing. CheckStrings feeds a TStringsCheck, which counts each string and passes those with a
 * usable translation to TTermChecker. That one finds the term groups in the source, tries each
 * group's translations on the target, and sends what remains through the ignore list to the sink.
 * The checker changes its own caches and word buffer as it works, so one checker must not serve
 * two threads at once.
 */
#include "term_check/term_checker.h"

#include <algorithm>

#include "term_check/term_text.h"

namespace {

QString FromCp1250(std::string_view text) {
  const std::u16string units = term_text::FromCp1250(text);
  return QString::fromStdU16String(units);
}

bool IsEmptyText(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

}  // namespace

// Stems is built from Glossary.Dictionary, so Glossary must stay declared before it in the class.
TTermChecker::TTermChecker(const TTermGlossary& glossary)
    : Glossary(*glossary.Impl), Stems(Glossary.Dictionary) {}

const std::vector<std::u16string>& TTermChecker::TranslationWords(uint32_t entry) {
  // Made again each time: cheaper than keeping the words of every translation met.
  Words = term_text::LowerWords(term_text::FromCp1250(Glossary.Entries.Tran(entry)));
  return Words;
}

bool TTermChecker::Satisfied(uint32_t group, TTargetWords& targetWords, const QString& target) {
  const TTermIndex& index = Glossary.Index;
  for (uint32_t e = index.FirstEntry(group); e != TTermIndex::kNone; e = index.NextEntry(e)) {
    const std::vector<std::u16string>& words = TranslationWords(e);
    if (words.empty()) {
      // A translation without letters or digits ("—") is looked for as it stands.
      const QString tran = FromCp1250(Glossary.Entries.Tran(e)).trimmed();
      if (target.contains(tran, Qt::CaseInsensitive)) return true;
    } else if (WordsInTarget(words, targetWords, Stems)) {
      return true;
    }
  }
  return false;
}

TFinding TTermChecker::MakeFinding(uint32_t group, const TTranslatedString& s,
                                   const QString& path) {
  TFinding f;
  f.File = path;
  f.Line = s.Line;
  f.HasId = s.HasId;
  f.Id = s.Id;
  f.Plural = s.Plural;
  const TTermIndex& index = Glossary.Index;
  // Entries of one group may differ in case and blanks; the finding shows the spelling of the
  // first in glossary order.
  f.Term = FromCp1250(Glossary.Entries.Orig(index.FirstEntry(group)));
  for (uint32_t e = index.FirstEntry(group); e != TTermIndex::kNone; e = index.NextEntry(e)) {
    const std::string_view sect = Glossary.Entries.Sect(e);
    auto section = Sections.find(std::string(sect));
    // Each section name is converted once per checker; later findings share the stored QString.
    if (section == Sections.end()) section = Sections.emplace(sect, FromCp1250(sect)).first;
    TExpectedTranslation expected{FromCp1250(Glossary.Entries.Tran(e)), section->second};
    // The same translation is listed again when it comes from another section, but not twice for
    // one section.
    const bool repeated = std::any_of(f.Expected.begin(), f.Expected.end(), [&](const auto& x) {
      return x.Translation == expected.Translation && x.Section == expected.Section;
    });
    if (!repeated) f.Expected.push_back(std::move(expected));
  }
  f.Source = s.Source;
  f.Target = s.Target;
  return f;
}

void TTermChecker::Check(const TTranslatedString& s, const TTranslatedFile& file,
                         const TIgnoreList& ignore, TCheckSummary& summary,
                         const TFindingSink& sink) {
  const bool escapes = file.EscapesAreBlanks;
  const std::u16string source = term_text::MatchText(term_text::Prepared(s.Source, escapes));
  const std::vector<uint32_t> groups = Glossary.Index.FindGroups(source);
  // Without a term in the source there is nothing to look for, so the target is not even prepared.
  if (groups.empty()) return;
  const QString target = term_text::Prepared(s.Target, escapes);
  TTargetWords targetWords(term_text::LowerWords(std::u16string_view(
      reinterpret_cast<const char16_t*>(target.utf16()), static_cast<size_t>(target.size()))));
  for (uint32_t group : groups) {
    if (Satisfied(group, targetWords, target)) continue;
    TFinding finding = MakeFinding(group, s, file.Path);
    if (!ignore.empty()) {
      // Must be made just as the ignore list makes its term keys, with escapes off whatever the
      // file's format, or no rule would match.
      const std::u16string key = term_text::MatchText(term_text::Prepared(finding.Term, false));
      if (ignore.Ignores(s.HasId ? s.Id : s.Source, key)) {
        ++summary.Ignored;
        continue;
      }
    }
    ++summary.Findings;
    sink(std::move(finding));
  }
}

TStringsCheck::TStringsCheck(const TTermGlossary& glossary, const TCheckOptions& options,
                             const TIgnoreList& ignore, const TFindingSink& sink)
    : Checker(glossary), Options(options), Ignore(ignore), Sink(sink) {
  Counts.Files = 1;
  Counts.Sections = glossary.Sections();
}

void TStringsCheck::Take(const TTranslatedString& s, const TTranslatedFile& file) {
  const bool fuzzy = s.State == TStringState::Fuzzy;
  // The order of the tests matters: a fuzzy string with a blank target is Skipped when fuzzy ones
  // are left out, but Untranslated when they are included. Each string raises exactly one of
  // Skipped, Untranslated and Strings.
  if (s.State == TStringState::NotToTranslate || (fuzzy && !Options.IncludeFuzzy)) {
    ++Counts.Skipped;
  } else if (s.State == TStringState::Untranslated || IsEmptyText(s.Target)) {
    ++Counts.Untranslated;
  } else {
    ++Counts.Strings;
    Checker.Check(s, file, Ignore, Counts, Sink);
  }
}

TCheckSummary CheckStrings(const TTermGlossary& glossary, const TTranslatedFile& file,
                           const TCheckOptions& options, const TIgnoreList& ignore,
                           const TFindingSink& sink, const std::atomic<bool>* cancel,
                           const std::function<void(TCheckProgress)>& progress) {
  TStringsCheck check(glossary, options, ignore, sink);
  const long long total = static_cast<long long>(file.Strings.size());
  for (long long i = 0; i < total; ++i) {
    // Looked at before string 0, 256, 512 and so on, so a check cancelled beforehand stops before
    // its first string. Findings already given to the sink stay there, but the summary is lost
    // with the exception.
    if (i % 256 == 0 && cancel && cancel->load()) throw ETranslatedCancelled();
    if (progress && i % 1024 == 0) progress({i, total});
    check.Take(file.Strings[static_cast<size_t>(i)], file);
  }
  // The loop reports only at multiples of 1024, so the end is reported here; a file without
  // strings gets just {0, 0}.
  if (progress) progress({total, total});
  return check.Summary();
}

TCheckResult CheckStrings(const TTermGlossary& glossary, const TTranslatedFile& file,
                          const TCheckOptions& options, const TIgnoreList& ignore,
                          const std::atomic<bool>* cancel,
                          const std::function<void(TCheckProgress)>& progress) {
  TCheckResult result;
  auto keep = [&](TFinding&& f) { result.Findings.push_back(std::move(f)); };
  // keep is wrapped in a temporary TFindingSink that lives until this call returns, as long as the
  // TStringsCheck inside refers to it.
  result.Summary = CheckStrings(glossary, file, options, ignore, keep, cancel, progress);
  return result;
}
