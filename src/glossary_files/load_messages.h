// The Czech texts of loading the glossary (UTF-8), shown by the window's start-up boxes and
// progress line and told by a command-line lookup that fails the same way.
#pragma once

#include <string>

namespace load_messages {

inline constexpr char LoadCaption[] = "Chyba při načítání překladů";

inline constexpr char NoFilesList[] = "Nebyl nalezen soubor Files.list (z podsložky Texts).";
inline constexpr char AskForSubstitute[] =
    "Tento soubor obsahuje seznam souborů s překlady a je proto nezbytný pro správný běh "
    "programu. Chcete, aby se program pokusil vytvořit náhradní seznam?";
inline constexpr char NoFilesListEnd[] =
    "Program nemůže bez souboru Files.list pracovat a nyní se tedy ukončí. Přeinstalujte program "
    "a pokud potíže přetrvají, obraťte se na autora.";
inline constexpr char SubstituteWritten[] =
    "Program vytvořil náhradní soubor Files.list. Pokud program přesto nebude pracovat správně "
    "(další chybové hlášky, nesmyslé překlady), přeinstalujte program. Jestliže chyby "
    "přetrvají, obraťte se na autora.";
inline constexpr char NoSubstitute[] =
    "Program nedokázal vytvořit náhradní soubor Files.list, protože v podsložce Texts se "
    "nenachází žádné soubory s překlady. Program nemůže bez souboru Files.list pracovat a nyní "
    "se tedy ukončí. Přeinstalujte program a pokud potíže přetrvají, obraťte se na autora.";
inline constexpr char NoSections[] =
    "Nebyly nalezeny žádné soubory s překlady, které jsou nezbytnou pro správný běh programu, a "
    "tak bude program ukončen. Přeinstalujte program a pokud potíže přetrvají, obraťte se na "
    "autora.";

// The window's question when Files.list is missing.
inline std::string NoFilesListQuestion() {
  return std::string(NoFilesList) + " " + AskForSubstitute;
}

// A missing Files.list as the window tells it after the answer No (a lookup asks nothing).
inline std::string NoFilesListNoSubstitute() {
  return std::string(NoFilesList) + " " + NoFilesListEnd;
}

// The progress texts of reading the section list and the section named `nameUtf8`.
inline constexpr char ReadingFilesList[] = "Načítám seznam souborů";
inline std::string ReadingSection(const std::string& nameUtf8) {
  return "Načítám soubor s překlady '" + nameUtf8 + "'";
}

}  // namespace load_messages
