// generate_translated TEXTS_DIR OUT.po N [SEED]: a gettext PO file of N strings for the check
// benchmark, over the glossary in TEXTS_DIR (as generate_glossary writes it): each string one to
// twenty words of a game's interface and quest texts; a third of them hold a glossary term, whose
// translation stands in the target inflected in half of those, as it is in a quarter, and is
// missing in the rest. The same bytes for the same arguments. Prints one summary line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_random.h"
#include "glossary_files/glossary_files.h"
#include "platform_core/cp1250.h"

namespace {

using bench::TRandom;

struct TPair {
  const char* En;
  const char* Cs;
};

constexpr TPair kFiller[] = {
    {"you", "ty"},           {"must", "musíš"},
    {"the", "ten"},          {"to", "k"},
    {"go", "jdi"},           {"and", "a"},
    {"here", "zde"},         {"now", "nyní"},
    {"with", "s"},           {"your", "tvůj"},
    {"friend", "přítel"},    {"quickly", "rychle"},
    {"before", "před"},      {"night", "noc"},
    {"falls", "padne"},      {"we", "my"},
    {"need", "potřebujeme"}, {"more", "více"},
    {"gold", "zlata"},       {"press", "stiskni"},
    {"button", "tlačítko"},  {"continue", "pokračuj"},
    {"level", "úroveň"},     {"up", "nahoru"},
    {"this", "tento"},       {"is", "je"},
    {"not", "není"},         {"enough", "dost"},
    {"back", "zpět"},        {"to the", "do"},
    {"village", "vesnice"},  {"talk", "mluv"},
    {"every", "každý"},      {"day", "den"},
    {"old", "starý"},        {"man", "muž"},
};
constexpr const char* kEndings[] = {"u", "em", "y", "ovi", "ou", "ě", "ami", "ech"};

struct TTerm {
  std::string Orig, Tran;  // UTF-8
};

std::vector<TTerm> ReadTerms(const std::string& texts) {
  TTLarray lists;
  ReadLines(lists, texts + "/Files.list", -1);
  std::vector<TTerm> terms;
  for (const TTLlist& section : lists) {
    const TTLitems items =
        ReadSectionFile(SectionFilePath(texts + "/", section.FileName), section.Name);
    for (size_t i = 0; i < items.size(); ++i)
      if (!items.Tran(i).empty())
        terms.push_back({cp1250::ToUtf8(items.Orig(i)), cp1250::ToUtf8(items.Tran(i))});
  }
  return terms;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// One string: filler words around the term, the target built the same way.
void MakeString(const std::vector<TTerm>& terms, TRandom& random, size_t number, std::string& en,
                std::string& cs, int& kind) {
  const size_t words = 1 + random.Below(20);
  const size_t at = random.Below(words);
  kind = number % 3 == 0 ? static_cast<int>(random.Below(4))
                         : -1;  // 0-1 inflected, 2 as is, 3 missing
  for (size_t w = 0; w < words; ++w) {
    const TPair& filler = kFiller[random.Below(std::size(kFiller))];
    if (w > 0) en += ' ', cs += ' ';
    if (w != at || kind < 0) {
      en += filler.En;
      cs += filler.Cs;
      continue;
    }
    const TTerm& term = terms[random.Below(terms.size())];
    en += term.Orig;
    if (kind <= 1)
      cs += term.Tran + kEndings[random.Below(std::size(kEndings))];
    else if (kind == 2)
      cs += term.Tran;
    else
      cs += filler.Cs;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: generate_translated TEXTS_DIR OUT.po N [SEED]\n");
    return 2;
  }
  const size_t count = std::strtoull(argv[3], nullptr, 10);
  TRandom random(argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1);
  std::vector<TTerm> terms;
  try {
    terms = ReadTerms(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generate_translated: %s: %s\n", argv[1], e.what());
    return 1;
  }
  if (terms.empty()) return 1;
  std::ofstream out(argv[2], std::ios::binary);
  out << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  size_t withTerm = 0, missing = 0;
  for (size_t n = 0; n < count; ++n) {
    std::string en, cs;
    int kind = -1;
    MakeString(terms, random, n, en, cs, kind);
    withTerm += kind >= 0;
    missing += kind == 3;
    out << "msgctxt \"s" << n << "\"\nmsgid " << Quoted(en) << "\nmsgstr " << Quoted(cs) << "\n\n";
  }
  out.close();
  if (!out) return 1;
  std::printf("%zu strings, %zu with a term, %zu of those without its translation\n", count,
              withTerm, missing);
  return 0;
}
