// generate_glossary OUT_DIR N K [SEED]: writes a Texts folder for benchmarks, OUT_DIR/Files.list
// and K section files holding N entries in all, the same bytes for the same arguments.
//
// The entries look like a fantasy game's Czech localisation: source terms of one to five words
// from a fixed vocabulary ("Rusty Sword of Fire", "Find the Dragon"), so that a search for a
// word such as "sword" finds a realistic share; Czech translations in Windows-1250, about 30%
// of them with accented letters (the rest written without diacritics, as old game translations
// often were); terms of 3 to 40 bytes; about 5% of the entries repeat an earlier pair of their
// section; a few comment lines; CR LF line ends. Prints one summary line.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bench/bench_random.h"
#include "platform_core/cp1250.h"

namespace {

using bench::TRandom;

// Czech grammatical kinds that the adjective and the object form depend on.
enum class TGender { Masculine, Animate, Feminine, Neuter, Plural };

struct TNounUtf8 {
  const char* En;
  const char* Cs;     // nominative
  const char* CsGen;  // genitive: "Sword of Fire" is "Meč ohně"
  TGender Gender;
};

constexpr TNounUtf8 kNouns[] = {
    {"Sword", "meč", "meče", TGender::Masculine},
    {"Shield", "štít", "štítu", TGender::Masculine},
    {"Axe", "sekera", "sekery", TGender::Feminine},
    {"Bow", "luk", "luku", TGender::Masculine},
    {"Dagger", "dýka", "dýky", TGender::Feminine},
    {"Staff", "hůl", "hole", TGender::Feminine},
    {"Helmet", "přilba", "přilby", TGender::Feminine},
    {"Armor", "zbroj", "zbroje", TGender::Feminine},
    {"Ring", "prsten", "prstenu", TGender::Masculine},
    {"Amulet", "amulet", "amuletu", TGender::Masculine},
    {"Potion", "lektvar", "lektvaru", TGender::Masculine},
    {"Scroll", "svitek", "svitku", TGender::Masculine},
    {"Key", "klíč", "klíče", TGender::Masculine},
    {"Gate", "brána", "brány", TGender::Feminine},
    {"Tower", "věž", "věže", TGender::Feminine},
    {"Castle", "hrad", "hradu", TGender::Masculine},
    {"Forest", "les", "lesa", TGender::Masculine},
    {"Cave", "jeskyně", "jeskyně", TGender::Feminine},
    {"River", "řeka", "řeky", TGender::Feminine},
    {"Mountain", "hora", "hory", TGender::Feminine},
    {"Village", "vesnice", "vesnice", TGender::Feminine},
    {"Dragon", "drak", "draka", TGender::Animate},
    {"Wolf", "vlk", "vlka", TGender::Animate},
    {"Goblin", "skřet", "skřeta", TGender::Animate},
    {"Troll", "troll", "trolla", TGender::Animate},
    {"Knight", "rytíř", "rytíře", TGender::Animate},
    {"Wizard", "čaroděj", "čaroděje", TGender::Animate},
    {"Witch", "čarodějnice", "čarodějnice", TGender::Feminine},
    {"King", "král", "krále", TGender::Animate},
    {"Queen", "královna", "královny", TGender::Feminine},
    {"Fire", "oheň", "ohně", TGender::Masculine},
    {"Ice", "led", "ledu", TGender::Masculine},
    {"Storm", "bouře", "bouře", TGender::Feminine},
    {"Shadow", "stín", "stínu", TGender::Masculine},
    {"Light", "světlo", "světla", TGender::Neuter},
    {"Death", "smrt", "smrti", TGender::Feminine},
    {"Blood", "krev", "krve", TGender::Feminine},
    {"Bone", "kost", "kosti", TGender::Feminine},
    {"Stone", "kámen", "kamene", TGender::Masculine},
    {"Gold", "zlato", "zlata", TGender::Neuter},
    {"Silver", "stříbro", "stříbra", TGender::Neuter},
    {"Iron", "železo", "železa", TGender::Neuter},
    {"Spirit", "duch", "ducha", TGender::Animate},
    {"Soul", "duše", "duše", TGender::Feminine},
    {"Moon", "měsíc", "měsíce", TGender::Masculine},
    {"Sun", "slunce", "slunce", TGender::Neuter},
    {"Star", "hvězda", "hvězdy", TGender::Feminine},
    {"Night", "noc", "noci", TGender::Feminine},
    {"Health", "zdraví", "zdraví", TGender::Neuter},
    {"Mana", "mana", "many", TGender::Feminine},
    {"Strength", "síla", "síly", TGender::Feminine},
    {"Wisdom", "moudrost", "moudrosti", TGender::Feminine},
    {"Hammer", "kladivo", "kladiva", TGender::Neuter},
    {"Spear", "kopí", "kopí", TGender::Neuter},
    {"Crown", "koruna", "koruny", TGender::Feminine},
    {"Cloak", "plášť", "pláště", TGender::Masculine},
    {"Boots", "boty", "bot", TGender::Plural},
    {"Gloves", "rukavice", "rukavic", TGender::Plural},
    {"Orb", "koule", "koule", TGender::Feminine},
    {"Crystal", "krystal", "krystalu", TGender::Masculine},
    {"Heart", "srdce", "srdce", TGender::Neuter},
    {"Blade", "čepel", "čepele", TGender::Feminine},
    {"Temple", "chrám", "chrámu", TGender::Masculine},
    {"Bridge", "most", "mostu", TGender::Masculine},
    {"Swamp", "bažina", "bažiny", TGender::Feminine},
    {"Mine", "důl", "dolu", TGender::Masculine},
    {"Throne", "trůn", "trůnu", TGender::Masculine},
    {"Merchant", "obchodník", "obchodníka", TGender::Animate},
    {"Guard", "strážce", "strážce", TGender::Animate},
    {"Elf", "elf", "elfa", TGender::Animate},
    {"Dwarf", "trpaslík", "trpaslíka", TGender::Animate},
    {"Orc", "ork", "orka", TGender::Animate},
    {"Spider", "pavouk", "pavouka", TGender::Animate},
    {"Skeleton", "kostlivec", "kostlivce", TGender::Animate},
    {"Ghost", "přízrak", "přízraku", TGender::Masculine},
    {"Demon", "démon", "démona", TGender::Animate},
    {"Chest", "truhla", "truhly", TGender::Feminine},
    {"Map", "mapa", "mapy", TGender::Feminine},
    {"Book", "kniha", "knihy", TGender::Feminine},
    {"Coin", "mince", "mince", TGender::Feminine},
};

// Adjectives in the masculine form; one ending in "ý" changes it for the other genders.
struct TAdjectiveUtf8 {
  const char* En;
  const char* Cs;
};

constexpr TAdjectiveUtf8 kAdjectives[] = {
    {"Rusty", "rezavý"},        {"Ancient", "prastarý"},  {"Magic", "magický"},
    {"Enchanted", "očarovaný"}, {"Cursed", "prokletý"},   {"Holy", "svatý"},
    {"Dark", "temný"},          {"Great", "velký"},       {"Lesser", "menší"},
    {"Greater", "větší"},       {"Small", "malý"},        {"Broken", "zlomený"},
    {"Golden", "zlatý"},        {"Silver", "stříbrný"},   {"Iron", "železný"},
    {"Elven", "elfí"},          {"Dwarven", "trpasličí"}, {"Burning", "hořící"},
    {"Frozen", "zmrzlý"},       {"Poisoned", "otrávený"}, {"Sacred", "posvátný"},
    {"Lost", "ztracený"},       {"Hidden", "skrytý"},     {"Old", "starý"},
    {"Black", "černý"},         {"White", "bílý"},        {"Red", "rudý"},
    {"Blue", "modrý"},          {"Green", "zelený"},      {"Mighty", "mocný"},
    {"Swift", "rychlý"},        {"Heavy", "těžký"},       {"Fine", "jemný"},
    {"Wild", "divoký"},         {"Royal", "královský"},   {"Bloody", "krvavý"},
    {"Mystic", "mystický"},     {"Northern", "severní"},  {"Eternal", "věčný"},
    {"Wooden", "dřevěný"},      {"Steel", "ocelový"},     {"Silent", "tichý"},
    {"Common", "obyčejný"},     {"Rare", "vzácný"},       {"Legendary", "legendární"},
};

// Imperatives of quest and interface texts: "Find the Dragon", "Najdi draka".
constexpr TAdjectiveUtf8 kVerbs[] = {
    {"Find", "najdi"},    {"Take", "vezmi"},   {"Open", "otevři"},        {"Defend", "braň"},
    {"Destroy", "znič"},  {"Bring", "přines"}, {"Seek", "hledej"},        {"Use", "použij"},
    {"Sell", "prodej"},   {"Buy", "kup"},      {"Repair", "oprav"},       {"Drop", "zahoď"},
    {"Protect", "chraň"}, {"Kill", "zabij"},   {"Examine", "prozkoumej"},
};

// Proper names are built from syllables ("Kar" + "el" + "dor"): names are what keeps a big
// glossary's pairs distinct. Every ending is a consonant, so the genitive adds "a".
constexpr const char* kNameStarts[] = {"Ar",  "Bel", "Cor", "Dra", "El",  "Fen", "Gor",
                                       "Hal", "Is",  "Kar", "Lor", "Mor", "Nar", "Or",
                                       "Ral", "Sar", "Tor", "Ul",  "Vor", "Zan"};
constexpr const char* kNameMiddles[] = {"a", "e", "i", "o", "u", "an", "el", "or", "um", "is"};
constexpr const char* kNameEnds[] = {"dor", "eth", "ion", "ak",  "ir",
                                     "wen", "mar", "gul", "ros", "ith"};

constexpr const char* kNotes[] = {
    "item", "npc", "quest", "ui", "v1.2", "TODO: zkontrolovat", "ctx\tinventory"};

struct TSectionKind {
  const char* Label;  // UTF-8 here, Windows-1250 in the list
  const char* Name;
};

constexpr TSectionKind kSectionKinds[] = {
    {"Předměty", "items"},     {"Kouzla", "spells"},     {"Bytosti", "creatures"},
    {"Místa", "places"},       {"Úkoly", "quests"},      {"Rozhovory", "dialogues"},
    {"Rozhraní", "interface"}, {"Dovednosti", "skills"},
};

struct TNoun {
  std::string En, Cs, CsGen, CsAcc;
  TGender Gender;
};

struct TWord {
  std::string En, Cs;
};

// The vocabulary in Windows-1250, with the forms the patterns need.
struct TVocabulary {
  std::vector<TNoun> Nouns;
  std::vector<TWord> Adjectives, Verbs;
  std::array<uint8_t, 256> Upper{};  // the code page's capitals
  std::array<uint8_t, 256> Plain{};  // accented letters to their base letter

  TVocabulary() {
    for (const TNounUtf8& n : kNouns) {
      TNoun noun{n.En, cp1250::FromUtf8(n.Cs), cp1250::FromUtf8(n.CsGen), "", n.Gender};
      noun.CsAcc = noun.Cs;
      if (n.Gender == TGender::Animate) noun.CsAcc = noun.CsGen;
      if (n.Gender == TGender::Feminine && noun.Cs.back() == 'a') noun.CsAcc.back() = 'u';
      Nouns.push_back(std::move(noun));
    }
    for (const TAdjectiveUtf8& a : kAdjectives)
      Adjectives.push_back({a.En, cp1250::FromUtf8(a.Cs)});
    for (const TAdjectiveUtf8& v : kVerbs) Verbs.push_back({v.En, cp1250::FromUtf8(v.Cs)});
    for (int b = 0; b < 256; ++b) {
      Upper[b] = static_cast<uint8_t>(b);
      const uint8_t fold = cp1250::TypedFold(static_cast<uint8_t>(b));
      Plain[b] = fold ? fold : static_cast<uint8_t>(b);
    }
    for (int b = 255; b >= 0; --b) {
      const uint8_t lower = cp1250::ToLower(static_cast<uint8_t>(b));
      if (lower != b) Upper[lower] = static_cast<uint8_t>(b);
    }
  }
};

constexpr size_t kMinTerm = 3;
constexpr size_t kMaxTerm = 40;

// Builds the source term and its translation of one entry.
class TTermMaker {
 public:
  TTermMaker(const TVocabulary& words, TRandom& random) : Words(words), Random(random) {}

  // Makes a pair in `orig` and `tran`; `accented` asks for a translation with accented
  // letters, otherwise it is written without diacritics; `named` asks for a pattern with a
  // proper name, which is almost always a new pair.
  void Make(std::string& orig, std::string& tran, bool accented, bool named) {
    for (int attempt = 0;; ++attempt) {
      orig.clear();
      tran.clear();
      Compose(orig, tran, named, attempt >= 8);
      if (orig.size() > kMaxTerm || tran.size() > kMaxTerm) continue;
      if (orig.size() < kMinTerm || tran.size() < kMinTerm) continue;  // no word is shorter
      if (!accented || HasHighByte(tran) || attempt >= 16) break;
    }
    if (!accented)
      for (char& c : tran) c = static_cast<char>(Words.Plain[static_cast<uint8_t>(c)]);
    // Czech capitalises the first word only; now and then a pair is all small letters.
    if (Random.Chance(100)) {
      for (char& c : orig) c = static_cast<char>(cp1250::ToLower(static_cast<uint8_t>(c)));
      for (char& c : tran) c = static_cast<char>(cp1250::ToLower(static_cast<uint8_t>(c)));
    } else {
      tran[0] = static_cast<char>(Words.Upper[static_cast<uint8_t>(tran[0])]);
    }
  }

 private:
  static bool HasHighByte(std::string_view text) {
    for (char c : text)
      if (static_cast<uint8_t>(c) > 127) return true;
    return false;
  }

  const TNoun& Noun() { return Words.Nouns[Random.Below(Words.Nouns.size())]; }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Random.Below(N)];
  }
  void Name(std::string& out) {
    out += Pick(kNameStarts);
    for (size_t k = Random.Below(3); k > 0; --k) out += Pick(kNameMiddles);
    out += Pick(kNameEnds);
  }
  const TWord& Adjective() { return Words.Adjectives[Random.Below(Words.Adjectives.size())]; }

  // The adjective's Czech form for the noun's gender.
  static void AppendAgreeing(std::string& out, const std::string& adjective, TGender gender) {
    out += adjective;
    if (static_cast<uint8_t>(out.back()) != 0xFD) return;                   // only "-ý" changes
    if (gender == TGender::Feminine) out.back() = static_cast<char>(0xE1);  // "-á"
    if (gender == TGender::Neuter || gender == TGender::Plural)
      out.back() = static_cast<char>(0xE9);  // "-é"
  }

  void Compose(std::string& orig, std::string& tran, bool named, bool shortOnly) {
    const size_t pattern = shortOnly ? 0 : named ? 84 + Random.Below(9) : Random.Below(100);
    if (pattern < 8) {  // Sword
      const TNoun& n = Noun();
      orig += n.En;
      tran += n.Cs;
    } else if (pattern < 22) {  // Kareldor, a name left as it is
      Name(orig);
      tran += orig;
    } else if (pattern < 42) {  // Rusty Sword
      const TWord& a = Adjective();
      const TNoun& n = Noun();
      orig.append(a.En).append(" ").append(n.En);
      AppendAgreeing(tran, a.Cs, n.Gender);
      tran.append(" ").append(n.Cs);
    } else if (pattern < 54) {  // Rusty Sword of Fire
      const TWord& a = Adjective();
      const TNoun& n = Noun();
      const TNoun& of = Noun();
      orig.append(a.En).append(" ").append(n.En).append(" of ").append(of.En);
      AppendAgreeing(tran, a.Cs, n.Gender);
      tran.append(" ").append(n.Cs).append(" ").append(of.CsGen);
    } else if (pattern < 62) {  // Sword of Fire, or the compound Fire Sword
      const TNoun& n = Noun();
      const TNoun& of = Noun();
      if (Random.Chance(500))
        orig.append(n.En).append(" of ").append(of.En);
      else
        orig.append(of.En).append(" ").append(n.En);
      tran.append(n.Cs).append(" ").append(of.CsGen);
    } else if (pattern < 68) {  // Ancient Cursed Sword
      const TWord& a = Adjective();
      const TWord& b = Adjective();
      const TNoun& n = Noun();
      orig.append(a.En).append(" ").append(b.En).append(" ").append(n.En);
      AppendAgreeing(tran, a.Cs, n.Gender);
      tran += ' ';
      AppendAgreeing(tran, b.Cs, n.Gender);
      tran.append(" ").append(n.Cs);
    } else if (pattern < 84) {  // Find the Dragon, Find the Lost Sword
      const TWord& v = Words.Verbs[Random.Below(Words.Verbs.size())];
      const TNoun& n = Noun();
      orig.append(v.En).append(" the ");
      tran.append(v.Cs).append(" ");
      if (Random.Chance(400)) {
        const TWord& a = Adjective();
        orig.append(a.En).append(" ");
        AppendAgreeing(tran, a.Cs, n.Gender);
        if (n.Gender == TGender::Feminine && static_cast<uint8_t>(tran.back()) == 0xE1) {
          tran.back() = 'o';  // the accusative "-ou"
          tran += 'u';
        }
        tran += ' ';
      }
      orig += n.En;
      tran += n.CsAcc;
    } else if (pattern < 93) {  // Tower of Kareldor, Cursed Tower of Kareldor
      const TNoun& n = Noun();
      if (Random.Chance(500)) {
        const TWord& a = Adjective();
        orig.append(a.En).append(" ");
        AppendAgreeing(tran, a.Cs, n.Gender);
        tran += ' ';
      }
      orig.append(n.En).append(" of ");
      tran.append(n.Cs).append(" ");
      const size_t nameAt = orig.size();
      Name(orig);
      tran.append(orig, nameAt).append("a");
    } else {  // Rusty Sword +2
      const TWord& a = Adjective();
      const TNoun& n = Noun();
      const char bonus[] = {' ', '+', static_cast<char>('1' + Random.Below(5)), '\0'};
      orig.append(a.En).append(" ").append(n.En).append(bonus);
      AppendAgreeing(tran, a.Cs, n.Gender);
      tran.append(" ").append(n.Cs).append(bonus);
    }
  }

  const TVocabulary& Words;
  TRandom& Random;
};

// FNV-1a of the pair; a rare false match only makes one more pair be drawn.
uint64_t PairHash(std::string_view orig, std::string_view tran) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (std::string_view part : {orig, std::string_view("\t", 1), tran})
    for (char c : part) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
  return h;
}

// One section file's bytes; `repeats` counts the entries that copy an earlier pair.
std::string MakeSection(const TVocabulary& words, const std::string& name, size_t entries,
                        uint64_t seed, size_t& repeats) {
  TRandom random(seed);
  TTermMaker maker(words, random);
  std::string out;
  out.reserve(entries * 40 + 256);
  out += "// " + name + ": " + std::to_string(entries) + " entries, generated\r\n";
  struct TPairAt {
    size_t Offset, Length;  // "Orig\tTran" inside `out`
  };
  std::vector<TPairAt> pairs;
  pairs.reserve(entries);
  std::unordered_set<uint64_t> seen;
  seen.reserve(entries);
  std::string orig, tran, pair;
  for (size_t k = 0; k < entries; ++k) {
    if (k > 0 && k % 25000 == 0) out += "/ ----\r\n";
    const size_t at = out.size();
    if (!pairs.empty() && random.Chance(50)) {
      const TPairAt& old = pairs[random.Below(pairs.size())];
      pair.assign(out, old.Offset, old.Length);
      out += pair;
      ++repeats;
    } else {
      // Only the repeats above may repeat a pair: a pair met before is made again, soon with
      // a name in it.
      const bool accented = random.Chance(300);
      for (int attempt = 0;; ++attempt) {
        maker.Make(orig, tran, accented, attempt >= 4);
        if (seen.insert(PairHash(orig, tran)).second || attempt >= 64) break;
      }
      out.append(orig).append("\t").append(tran);
    }
    pairs.push_back({at, out.size() - at});
    if (random.Chance(20)) out.append("\t").append(kNotes[random.Below(std::size(kNotes))]);
    out += "\r\n";
  }
  return out;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && wrote;
}

bool ParseCount(const char* text, uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t entries = 0, sections = 0, seed = 1;
  if (argc < 4 || argc > 5 || !ParseCount(argv[2], entries) || !ParseCount(argv[3], sections) ||
      sections == 0 || (argc == 5 && !ParseCount(argv[4], seed))) {
    std::fprintf(stderr, "usage: generate_glossary OUT_DIR N K [SEED]\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "generate_glossary: %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }

  const TVocabulary words;
  std::string list = "/ Sections of a generated glossary: Label, Name, file\r\n";
  size_t repeats = 0, bytes = 0;
  for (uint64_t j = 0; j < sections; ++j) {
    const TSectionKind& kind = kSectionKinds[j % std::size(kSectionKinds)];
    const std::string number = std::to_string(j + 1);
    const std::string name = kind.Name + std::string(number.size() < 2 ? "0" : "") + number;
    const std::string fileName = name + ".txt";
    list += cp1250::FromUtf8(kind.Label) + " " + number + "\t" + name + "\t" + fileName + "\r\n";
    const size_t count = entries / sections + (j < entries % sections ? 1 : 0);
    const std::string text = MakeSection(words, name, count, seed * 0x100000001B3ull + j, repeats);
    if (!WriteFile(dir + fileName, text)) {
      std::fprintf(stderr, "generate_glossary: cannot write %s%s\n", dir.c_str(), fileName.c_str());
      return 1;
    }
    bytes += text.size();
  }
  if (!WriteFile(dir + "Files.list", list)) {
    std::fprintf(stderr, "generate_glossary: cannot write %sFiles.list\n", dir.c_str());
    return 1;
  }
  bytes += list.size();
  std::printf(
      "generate_glossary: %llu entries (%zu repeated pairs) in %llu sections, %zu bytes, "
      "seed %llu, in %s\n",
      static_cast<unsigned long long>(entries), repeats, static_cast<unsigned long long>(sections),
      bytes, static_cast<unsigned long long>(seed), dir.c_str());
  return 0;
}
