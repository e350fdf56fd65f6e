// The check window's table: a model over the findings of one check, sortable by each column
// and filtered by a text, without a widget or an item per cell, so that half a million
// findings stay responsive. What a cell shows and what the filter compares are worked out per
// finding beforehand, on the check's worker (MakeFindingRows); sorting and filtering then
// only reorder row numbers.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <atomic>
#include <vector>

#include "term_check/term_check.h"

inline constexpr int kFindingColumns = 5;  // Místo, Termín, Očekávaný překlad, Zdroj, Překlad

struct TFindingRow {
  std::array<QString, kFindingColumns> Shown;   // the cells as painted
  std::array<QString, kFindingColumns> Folded;  // the whole texts as the filter compares them
};

// The text as the filter and the sort compare it: NFC, letters in small form.
QString FoldedForFilter(const QString& text);

// The place as the table shows it: "file:line id [N]".
QString FindingPlace(const TFinding& finding);

// The expected translations as "translation (section)", joined by " | ".
QString ExpectedText(const TFinding& finding);

// One row per finding, in the same order; stops early (rows missing) once `cancel` is set.
std::vector<TFindingRow> MakeFindingRows(const std::vector<TFinding>& findings,
                                         const std::atomic<bool>* cancel = nullptr);

class TFindingsModel final : public QAbstractTableModel {
 public:
  explicit TFindingsModel(QObject* parent = nullptr);

  // Replaces the findings (rows made by MakeFindingRows over them), keeping the sort and the
  // filter.
  void SetFindings(std::vector<TFinding> findings, std::vector<TFindingRow> rows);
  // Keeps the findings holding `text` in any column (compared folded); empty keeps all.
  void SetFilter(const QString& text);

  // The finding shown in `row`, or null.
  const TFinding* FindingAt(int row) const;
  // The row that shows the finding `index` (its place in file order), or -1.
  int RowOfFinding(size_t index) const;
  // The finding's place in file order of `row`, or -1.
  long long FindingIndex(int row) const;
  const std::vector<TFinding>& Findings() const { return AllFindings; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 private:
  void Order();
  void Filter(bool narrower);

  std::vector<TFinding> AllFindings;
  std::vector<TFindingRow> Rows;
  std::vector<uint32_t> Sorted;  // every finding, in the sort order
  std::vector<uint32_t> Shown;   // those the filter keeps, in the sort order
  int SortColumn = 0;
  Qt::SortOrder SortOrder = Qt::AscendingOrder;
  QString Needle;  // the filter, folded
};
