// Which columns of delimited text hold the source, the target and the id: from --columns
// (1-based numbers or header names), else from a first row that names them, else 1 and 2.
#pragma once

#include <QString>
#include <QStringList>

namespace translated {

struct TColumns {
  int Source = 0;  // 0-based
  int Target = 1;
  int Id = -1;             // -1: none
  bool HeaderRow = false;  // the first record names the columns and holds no string
};

// The columns for a file whose first record's fields are `first` (decoded), with the
// --columns text `option` (may be empty). Raises ETranslatedFileError naming `path`.
TColumns ChooseColumns(const QString& path, const QStringList& first, const QString& option);

}  // namespace translated
