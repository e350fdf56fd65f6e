#include "translated_files/delimited_columns.h"

#include <initializer_list>

#include "translated_files/read_support.h"

namespace translated {

namespace {

// The index of the first field of `fields` named one of `names` (blanks and case ignored).
int FindNamed(const QStringList& fields, std::initializer_list<QStringView> names) {
  for (int i = 0; i < fields.size(); ++i) {
    const QString field = fields[i].trimmed();
    for (const QStringView name : names)
      if (field.compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

// The columns that a first row names, or HeaderRow false when it names none.
TColumns NamedColumns(const QStringList& first) {
  TColumns columns;
  const int source = FindNamed(first, {u"source", u"en", u"english", u"zdroj"});
  const int target = FindNamed(first, {u"target", u"cs", u"czech", u"překlad"});
  if (source < 0 || target < 0) return columns;
  columns = {source, target, FindNamed(first, {u"id", u"key"}), true};
  return columns;
}

// One --columns item: a 1-based number, or a name looked up in the first row.
int OptionColumn(const QString& path, const QStringList& first, const QString& item, bool& named) {
  bool number = false;
  const int n = item.toInt(&number);
  if (number) {
    if (n < 1)
      Fail(path, 0,
           QStringLiteral("volba --columns: číslo sloupce „%1“ musí být aspoň 1").arg(item));
    return n - 1;
  }
  named = true;
  const int i = FindNamed(first, {item});
  if (i < 0) Fail(path, 1, QStringLiteral("sloupec „%1“ v prvním řádku není").arg(item));
  return i;
}

}  // namespace

TColumns ChooseColumns(const QString& path, const QStringList& first, const QString& option) {
  const TColumns named = NamedColumns(first);
  if (option.isEmpty()) return named.HeaderRow ? named : TColumns{};
  const QStringList items = option.split(u',');
  if (items.size() != 2 || items[0].trimmed().isEmpty() || items[1].trimmed().isEmpty())
    Fail(path, 0,
         QStringLiteral("volba --columns „%1“: čekají se dva sloupce ZDROJ,PŘEKLAD (čísla od 1 "
                        "nebo názvy z prvního řádku)")
             .arg(option));
  bool byName = false;
  TColumns columns;
  columns.Source = OptionColumn(path, first, items[0].trimmed(), byName);
  columns.Target = OptionColumn(path, first, items[1].trimmed(), byName);
  columns.HeaderRow = byName || named.HeaderRow;
  columns.Id = columns.HeaderRow ? FindNamed(first, {u"id", u"key"}) : -1;
  return columns;
}

}  // namespace translated
