// The result grid's rows: a table model over the found list, which holds positions in the
// master list. Row p shows entry Found[p] (source term, translation, section name); instead of
// a result the grid can show one empty row (the window just created, or nothing found). Cells
// are converted from Windows-1250 only when the view asks for them, so a million rows cost
// nothing until they are scrolled into view.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "ListService/ordering.h"

class TFoundModel : public QAbstractTableModel {
 public:
  // `master` must outlive the model; the found positions refer to it.
  explicit TFoundModel(const TMaster& master, QObject* parent = nullptr);

  // Shows `found` (positions in the master list), replacing the rows in one reset.
  void ShowFound(std::vector<uint32_t> found);
  // Shows one empty row in place of a result.
  void ShowEmptyRow();

  // The found list shown; empty while the empty row is shown.
  const std::vector<uint32_t>& Found() const { return FoundList; }
  // The cell text of `row` and `column` (0 Orig, 1 Tran, 2 Sect) in Windows-1250; empty for
  // the empty row and for rows out of range.
  std::string CellText(int row, int column) const;

  // The three column captions, in column order.
  void SetHeaderTexts(const QStringList& texts);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const TMaster& Master;
  std::vector<uint32_t> FoundList;
  bool EmptyRow = true;
  QStringList HeaderTexts;
};
