// Glossary records: one entry (TTLitem), one section (TTLlist) and the arrays built from
// them. Every string holds Windows-1250 bytes exactly as read; records are plain values, so
// assigning one copies its strings and entries.
#pragma once

#include <string>
#include <vector>

struct TTLitem {
  std::string Orig;   // source term
  std::string Tran;   // translated term
  std::string Extra;  // rest of the line after the second TAB; stored, never shown
  std::string Sect;   // Name of the section that holds the entry

  friend bool operator==(const TTLitem&, const TTLitem&) = default;
};

struct TTLlist {
  std::string Label;
  std::string Name;
  std::string FileName;  // relative to the Texts folder; never empty for a real section
  std::string Extra;
  std::vector<TTLitem> Items;

  friend bool operator==(const TTLlist&, const TTLlist&) = default;
};

using TTLarray = std::vector<TTLlist>;  // all sections, in list order
using TA4S = std::vector<TTLitem>;      // a flat list of entries
using TStringArray = std::vector<std::string>;

// Cuts `line` at `sep` into fields.size() fields; the last field takes the rest of the line,
// missing fields come out empty. Never changes the number of fields.
void SplitFields(std::string line, TStringArray& fields, char sep);
