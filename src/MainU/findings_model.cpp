#include "MainU/findings_model.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

#include "MainU/shown_text.h"

QString FoldedForFilter(const QString& text) {
  return text.normalized(QString::NormalizationForm_C).toLower();
}

QString FindingPlace(const TFinding& finding) {
  QString place =
      QFileInfo(finding.File).fileName() + QLatin1Char(':') + QString::number(finding.Line);
  if (finding.HasId) place += QLatin1Char(' ') + finding.Id;
  if (finding.Plural >= 0) place += QStringLiteral(" [%1]").arg(finding.Plural);
  return place;
}

QString ExpectedText(const TFinding& finding) {
  QStringList parts;
  for (const TExpectedTranslation& expected : finding.Expected)
    parts << expected.Translation + QStringLiteral(" (") + expected.Section + QLatin1Char(')');
  return parts.join(QStringLiteral(" | "));
}

std::vector<TFindingRow> MakeFindingRows(const std::vector<TFinding>& findings,
                                         const std::atomic<bool>* cancel) {
  std::vector<TFindingRow> rows;
  rows.reserve(findings.size());
  for (const TFinding& finding : findings) {
    if (cancel && rows.size() % 4096 == 0 && cancel->load(std::memory_order_relaxed)) break;
    const QString texts[kFindingColumns] = {FindingPlace(finding), finding.Term,
                                            ExpectedText(finding), finding.Source, finding.Target};
    TFindingRow row;
    for (int c = 0; c < kFindingColumns; ++c) {
      row.Shown[c] = ShownUnicodeText(texts[c]);
      row.Folded[c] = FoldedForFilter(texts[c]);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

TFindingsModel::TFindingsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TFindingsModel::SetFindings(std::vector<TFinding> findings, std::vector<TFindingRow> rows) {
  beginResetModel();
  AllFindings = std::move(findings);
  Rows = std::move(rows);
  Rows.resize(AllFindings.size());
  Order();
  Filter(false);
  endResetModel();
}

void TFindingsModel::SetFilter(const QString& text) {
  const QString needle = FoldedForFilter(text);
  if (needle == Needle) return;
  // A longer filter that holds the old one keeps a part of what it kept.
  const bool narrower = needle.contains(Needle);
  Needle = needle;
  beginResetModel();
  Filter(narrower);
  endResetModel();
}

void TFindingsModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kFindingColumns) column = 0;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<long long> held;
  for (const QModelIndex& index : before) held.push_back(FindingIndex(index.row()));
  SortColumn = column;
  SortOrder = order;
  Order();
  Filter(false);
  QModelIndexList after;
  for (size_t i = 0; i < held.size(); ++i) {
    const int row = held[i] < 0 ? -1 : RowOfFinding(static_cast<size_t>(held[i]));
    after << (row < 0 ? QModelIndex() : index(row, before[static_cast<int>(i)].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFindingsModel::Order() {
  Sorted.resize(AllFindings.size());
  std::iota(Sorted.begin(), Sorted.end(), 0u);
  // "Místo" is file order (lines, plural forms); the others compare their folded texts, ties
  // in file order. Descending is the same order turned round.
  if (SortColumn != 0) {
    const auto c = static_cast<size_t>(SortColumn);
    std::stable_sort(Sorted.begin(), Sorted.end(),
                     [&](uint32_t a, uint32_t b) { return Rows[a].Folded[c] < Rows[b].Folded[c]; });
  }
  if (SortOrder == Qt::DescendingOrder) std::reverse(Sorted.begin(), Sorted.end());
}

void TFindingsModel::Filter(bool narrower) {
  const std::vector<uint32_t>& from = narrower ? Shown : Sorted;
  if (Needle.isEmpty()) {
    Shown = Sorted;
    return;
  }
  std::vector<uint32_t> kept;
  for (const uint32_t i : from) {
    const TFindingRow& row = Rows[i];
    if (std::any_of(row.Folded.begin(), row.Folded.end(),
                    [&](const QString& text) { return text.contains(Needle); }))
      kept.push_back(i);
  }
  Shown = std::move(kept);
}

const TFinding* TFindingsModel::FindingAt(int row) const {
  const long long index = FindingIndex(row);
  return index < 0 ? nullptr : &AllFindings[static_cast<size_t>(index)];
}

long long TFindingsModel::FindingIndex(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= Shown.size()) return -1;
  return Shown[static_cast<size_t>(row)];
}

int TFindingsModel::RowOfFinding(size_t index) const {
  const auto at = std::find(Shown.begin(), Shown.end(), static_cast<uint32_t>(index));
  return at == Shown.end() ? -1 : static_cast<int>(at - Shown.begin());
}

int TFindingsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Shown.size());
}

int TFindingsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kFindingColumns;
}

QVariant TFindingsModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const long long finding = FindingIndex(index.row());
  if (finding < 0) return {};
  return Rows[static_cast<size_t>(finding)].Shown[static_cast<size_t>(index.column())];
}

QVariant TFindingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const kCaptions[kFindingColumns] = {"Místo", "Termín", "Očekávaný překlad",
                                                         "Zdroj", "Překlad"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kFindingColumns)
    return {};
  return QString::fromUtf8(kCaptions[section]);
}
