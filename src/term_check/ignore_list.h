// The ignore file of the check: UTF-8 lines "ID<TAB>TERM" or "*<TAB>TERM" (every string), "#"
// lines are comments. A finding is ignored when its string's id (its exact source text where
// the format gives no id) and its term (compared as terms are matched in a source) match a line.
#pragma once

#include <QString>

#include <string>
#include <unordered_set>

class TIgnoreList {
 public:
  TIgnoreList() = default;
  // Reads `path`; raises ETranslatedFileError naming the file (and the line of a bad line).
  static TIgnoreList Read(const QString& path);
  // Adds one rule; `id` "*" stands for every string.
  void Add(const QString& id, const QString& term);

  // `termKey`: the term's match text.
  bool Ignores(const QString& id, const std::u16string& termKey) const;
  bool empty() const { return Any.empty() && Pairs.empty(); }

 private:
  std::unordered_set<std::u16string> Any;    // term keys for every string
  std::unordered_set<std::u16string> Pairs;  // id, TAB, term key
};
