/*
 * Builds the glossary from either of two sources: Unicode entries, which are copied into
 * Windows-1250 and owned, or a view that belongs to the caller. Both ways end in one TImpl, which
 * indexes the entries through the common view.
 */
#include "term_check/term_glossary.h"

#include <string>

#include "platform_core/cp1250.h"

namespace {

// Entries handed over as Unicode copies, kept as Windows-1250.
class TOwnedEntries : public TCheckEntryView {
 public:
  explicit TOwnedEntries(const std::vector<TCheckEntry>& entries) {
    for (const TCheckEntry& e : entries) {
      Origs.push_back(cp1250::FromUtf8(e.Orig.toStdString()));
      Trans.push_back(cp1250::FromUtf8(e.Tran.toStdString()));
      const std::string section = cp1250::FromUtf8(e.Section.toStdString());
      // A name is stored once per run of equal neighbours: sections A, A, B, A give the names A,
      // B, A and the indices 0, 0, 1, 2.
      if (SectionNames.empty() || SectionNames.back() != section) SectionNames.push_back(section);
      SectionOf.push_back(static_cast<uint32_t>(SectionNames.size() - 1));
    }
  }
  size_t size() const override { return Origs.size(); }
  std::string_view Orig(size_t i) const override { return Origs[i]; }
  std::string_view Tran(size_t i) const override { return Trans[i]; }
  std::string_view Sect(size_t i) const override { return SectionNames[SectionOf[i]]; }

 private:
  std::vector<std::string> Origs, Trans, SectionNames;
  std::vector<uint32_t> SectionOf;
};

}  // namespace

TTermGlossary::TTermGlossary(std::vector<TCheckEntry> entries, QStringList sections,
                             const QString& dictionary) {
  auto owned = std::make_unique<TOwnedEntries>(entries);
  entries.clear();
  // Moving the unique_ptr leaves the object where it is, so this reference stays good inside
  // TImpl.
  const TCheckEntryView& view = *owned;
  Impl = std::make_unique<TImpl>(std::move(owned), view, std::move(sections), dictionary);
}

// Nothing is owned here, so `entries` must outlive the glossary.
TTermGlossary::TTermGlossary(const TCheckEntryView& entries, QStringList sections,
                             const QString& dictionary)
    : Impl(std::make_unique<TImpl>(nullptr, entries, std::move(sections), dictionary)) {}

// Defined here because unique_ptr needs the complete TImpl to delete it.
TTermGlossary::~TTermGlossary() = default;

bool TTermGlossary::HasDictionary() const { return Impl->Dictionary.Loaded(); }

const QStringList& TTermGlossary::Sections() const { return Impl->Sections; }
