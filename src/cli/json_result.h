// A lookup's result as one JSON object on one line (QtCore's JSON writer).
#pragma once

#include <string>

#include "cli/lookup_glossary.h"

// {"query", "normal", "options": {"source", "translation", "mode", "sections"}, "entries":
// [{"source", "translation", "section", "exact"}...]} for the query `utf8` as given, whose box
// text is `boxText` (Windows-1250); UTF-8, with its line end.
std::string JsonResult(const std::string& utf8, const std::string& boxText,
                       const TLookupGlossary& glossary, const TSearchResult& result);

// {"line": line, "error": message} with its line end.
std::string JsonError(size_t line, const std::string& message);
