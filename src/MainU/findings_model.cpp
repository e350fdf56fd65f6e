/*
 * Works out each finding's cell texts once and from then on moves only finding numbers. Order()
 * fills Sorted with all finding numbers in the sort order, and Filter() derives Shown from it; a
 * view row is an index into Shown, whose value indexes both AllFindings and Rows. So Filter(false)
 * has to follow every Order(), and both run between the model's begin and end signals. The long
 * passes go through InParts, which returns only after its threads are joined, with each part
 * writing to places of its own.
 */
#include "MainU/findings_model.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <thread>

#include "MainU/shown_text.h"

namespace {

// Also sizes the per-part arrays in Order and Filter, so a part number must stay below it.
constexpr size_t kMostParts = 4;

// Runs `work(part, begin, end)` over [0, count) in up to kMostParts parts in order, on threads
// of their own when there is enough to share, else on this thread.
template <typename Work>
void InParts(size_t count, const Work& work) {
  // 40000 items give 40000 / 16384 = 2 parts, [0, 20000) and [20000, 40000). Fewer than 32768
  // items, or none, make one part and start no thread.
  constexpr size_t kPartMin = 16384;
  const size_t parts = std::clamp<size_t>(count / kPartMin, 1, kMostParts);
  std::vector<std::thread> threads;
  for (size_t p = 1; p < parts; ++p)
    threads.emplace_back([&, p] { work(p, count * p / parts, count * (p + 1) / parts); });
  work(size_t{0}, size_t{0}, count / parts);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

// Filter text and row texts both pass through here, so an E followed by U+0301 and a single É both
// become é and match.
QString FoldedForFilter(const QString& text) {
  // Every text below U+0300, where the combining marks begin, is in NFC already.
  const bool composed =
      std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
  return (composed ? text : text.normalized(QString::NormalizationForm_C)).toLower();
}

QString FindingPlace(const TFinding& finding) {
  QString place =
      QFileInfo(finding.File).fileName() + QLatin1Char(':') + QString::number(finding.Line);
  if (finding.HasId) place += QLatin1Char(' ') + finding.Id;
  // Plural form 0 is shown as [0]; only a negative number leaves the brackets out.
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
  std::vector<TFindingRow> rows(findings.size());
  std::atomic<bool> stopped{false};
  InParts(findings.size(), [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      // Each part polls by itself. Relaxed order is enough because the flag announces no other
      // data.
      if (cancel && i % 4096 == 0 && cancel->load(std::memory_order_relaxed)) {
        stopped = true;
        return;
      }
      const TFinding& finding = findings[i];
      const QString texts[kFindingColumns] = {FindingPlace(finding), finding.Term,
                                              ExpectedText(finding), finding.Source,
                                              finding.Target};
      for (size_t c = 0; c < kFindingColumns; ++c) {
        rows[i].Shown[c] = ShownUnicodeText(texts[c]);
        rows[i].Folded[c] = FoldedForFilter(texts[c]);
      }
    }
  });
  // One stopped part leaves gaps, so the caller gets either complete rows or none.
  if (stopped) rows.clear();
  return rows;
}

TFindingsModel::TFindingsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TFindingsModel::SetFindings(std::vector<TFinding> findings, std::vector<TFindingRow> rows) {
  beginResetModel();
  // After the swaps the parameters hold the old contents, so the size tested below is the old
  // count.
  std::swap(AllFindings, findings);
  std::swap(Rows, rows);
  // Freeing half a million rows takes a while: not on the GUI thread.
  if (findings.size() > 10000)
    std::thread([gone = std::move(findings), goneRows = std::move(rows)] {}).detach();
  // Findings without a row get blank cells, which keeps Rows[i] valid for every finding number.
  Rows.resize(AllFindings.size());
  Order();
  Filter(false);
  endResetModel();
}

void TFindingsModel::SetFilter(const QString& text) {
  const QString needle = FoldedForFilter(text);
  // Typing that changes nothing after folding causes no reset, so the view keeps its selection.
  if (needle == Needle) return;
  // A longer filter that holds the old one keeps a part of what it kept.
  const bool narrower = needle.contains(Needle);
  // Set only after the comparison with the old needle, and before Filter, which reads it. Going
  // from "ab" to "cab" searches just Shown; going from "ab" to "a" starts from Sorted again.
  Needle = needle;
  beginResetModel();
  Filter(narrower);
  endResetModel();
}

void TFindingsModel::sort(int column, Qt::SortOrder order) {
  // A view may pass -1 for no sort column; that falls back to file order.
  if (column < 0 || column >= kFindingColumns) column = 0;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<long long> held;
  // Rows are about to move, so each persistent index is remembered by its finding number, which
  // sorting does not change.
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
  // Starting from file order each time keeps the previous sort from deciding how ties fall.
  std::iota(Sorted.begin(), Sorted.end(), 0u);
  // "Místo" is file order (lines, plural forms); the others compare their folded texts, ties
  // in file order. Descending is the same order turned round.
  if (SortColumn != 0) {
    const auto c = static_cast<size_t>(SortColumn);
    const auto less = [&](uint32_t a, uint32_t b) { return Rows[a].Folded[c] < Rows[b].Folded[c]; };
    // Parts sorted on threads, then merged in order: both steps keep ties as they were.
    std::array<size_t, kMostParts> ends{};
    InParts(Sorted.size(), [&](size_t part, size_t begin, size_t end) {
      std::stable_sort(Sorted.begin() + begin, Sorted.begin() + end, less);
      ends[part] = end;
    });
    // An end of 0 marks a part that was not used. With 40000 findings ends is {20000, 40000, 0,
    // 0}: one merge at 20000, then the loop stops.
    for (size_t part = 1; part < kMostParts && ends[part] != 0; ++part)
      std::inplace_merge(Sorted.begin(), Sorted.begin() + ends[part - 1],
                         Sorted.begin() + ends[part], less);
  }
  if (SortOrder == Qt::DescendingOrder) std::reverse(Sorted.begin(), Sorted.end());
}

void TFindingsModel::Filter(bool narrower) {
  if (Needle.isEmpty()) {
    Shown = Sorted;
    return;
  }
  // Narrowing is valid only while Shown still matches the current findings and order.
  const std::vector<uint32_t>& from = narrower ? Shown : Sorted;
  // Each part keeps its rows in order; the parts are joined in order.
  std::vector<std::vector<uint32_t>> kept(kMostParts);
  InParts(from.size(), [&](size_t part, size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      const TFindingRow& row = Rows[from[k]];
      // The needle must lie within one column; a match never runs across two.
      if (std::any_of(row.Folded.begin(), row.Folded.end(),
                      [&](const QString& text) { return text.contains(Needle); }))
        kept[part].push_back(from[k]);
    }
  });
  // Collected apart because `from` may refer to Shown itself.
  std::vector<uint32_t> shown;
  for (const std::vector<uint32_t>& part : kept)
    shown.insert(shown.end(), part.begin(), part.end());
  Shown = std::move(shown);
}

// The pointer leads into AllFindings and holds only until the next SetFindings.
const TFinding* TFindingsModel::FindingAt(int row) const {
  const long long index = FindingIndex(row);
  return index < 0 ? nullptr : &AllFindings[static_cast<size_t>(index)];
}

// long long has room for every uint32_t number and for -1 as well.
long long TFindingsModel::FindingIndex(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= Shown.size()) return -1;
  return Shown[static_cast<size_t>(row)];
}

int TFindingsModel::RowOfFinding(size_t index) const {
  // Shown follows the sort order, not the finding numbers, so a binary search would not work here.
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
  // Same column order as the texts in MakeFindingRows, since the column number indexes both.
  static const char* const kCaptions[kFindingColumns] = {"Místo", "Termín", "Očekávaný překlad",
                                                         "Zdroj", "Překlad"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kFindingColumns)
    return {};
  return QString::fromUtf8(kCaptions[section]);
}
