/*
 * Serves the grid from a list of master positions, with the single empty row kept as a separate
 * state. ShowFound and ShowEmptyRow set both FoundList and EmptyRow inside one model reset, so the
 * view never sees one without the other; rowCount then picks between them, and data fetches its
 * text through CellText.
 */
#include "MainU/found_model.h"

#include "MainU/shown_text.h"

TFoundModel::TFoundModel(const TMaster& master, QObject* parent)
    : QAbstractTableModel(parent), Master(master) {}

void TFoundModel::ShowFound(std::vector<uint32_t> found) {
  beginResetModel();
  FoundList = std::move(found);
  EmptyRow = false;
  endResetModel();
}

void TFoundModel::ShowEmptyRow() {
  beginResetModel();
  FoundList.clear();
  EmptyRow = true;
  endResetModel();
}

std::string TFoundModel::CellText(int row, int column) const {
  if (EmptyRow || row < 0 || static_cast<size_t>(row) >= FoundList.size()) return {};
  const uint32_t pos = FoundList[static_cast<size_t>(row)];
  // Positions are not updated when the master list is swapped, so until the next ShowFound one may
  // lie past its end; such a cell reads as empty.
  if (pos >= Master.size()) return {};
  switch (column) {
    case 0:
      return std::string(Master.Orig(pos));
    case 1:
      return std::string(Master.Tran(pos));
    case 2:
      return Master.Sect(pos);
    default:
      return {};
  }
}

void TFoundModel::SetHeaderTexts(const QStringList& texts) {
  HeaderTexts = texts;
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int TFoundModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent gets no rows.
  if (parent.isValid()) return 0;
  return EmptyRow ? 1 : static_cast<int>(FoundList.size());
}

int TFoundModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TFoundModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return ShownCellText(CellText(index.row(), index.column()));
}

QVariant TFoundModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section < 0 || section >= HeaderTexts.size()) return {};
  return HeaderTexts[section];
}

Qt::ItemFlags TFoundModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
