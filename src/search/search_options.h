// The three search options that every search reads: which terms of an entry are tested and
// whether a query's words may occur anywhere in a term or the query must begin it.
#pragma once

struct SearchOptions {
  bool OrigSearch = true;      // test the source terms
  bool TranSearch = true;      // test the translations
  bool FullTextSearch = true;  // contains mode (every word somewhere); false: prefix mode
};
