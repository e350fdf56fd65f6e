// A lookup's result as one JSON object on one line, in the layout of QtCore's compact JSON
// writer (keys in order, its escapes); the query and its normal form, which may be as long as
// a line of standard input, are written in pieces instead of being copied whole.
#pragma once

#include <string>
#include <string_view>

#include "cli/lookup_glossary.h"
#include "cli/output.h"

// Puts {"entries": [{"exact", "section", "source", "translation"}...], "normal", "options":
// {"mode", "sections", "source", "translation"}, "query"} for the query `utf8` as given,
// whose box text is `boxText` (Windows-1250); UTF-8, with its line end.
void PutJsonResult(TOutput& out, std::string_view utf8, std::string_view boxText,
                   const TLookupGlossary& glossary, const TSearchResult& result);

// Puts `utf8` (well-formed UTF-8) as a JSON string, quotes included, escaped as QtCore's
// writer escapes it.
void PutJsonString(TOutput& out, std::string_view utf8);

// {"error": message, "line": line} with its line end.
std::string JsonError(size_t line, const std::string& message);
