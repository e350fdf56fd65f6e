// The search view: the search row, the result grid, the search action and the box's keys.
#include <QCheckBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>
#include <limits>
#include <optional>

#include "MainU/found_model.h"
#include "MainU/result_grid.h"
#include "MainU/tmf.h"
#include "platform/anchors.h"
#include "platform/app_services.h"
#include "platform/clipboard.h"
#include "platform/enter_clicks_button.h"
#include "platform/fonts.h"
#include "platform/lower_case_validator.h"
#include "platform/own_edit_copies.h"
#include "platform/qt_cp1250.h"
#include "platform_core/cp1250.h"

namespace {

// Replaces each typed accented letter of the fold table by its base letter; true when any was.
bool FoldTyped(std::string& bytes) {
  bool folded = false;
  for (char& c : bytes) {
    // TypedFold gives 0 for a byte that has no base letter, so that byte stays as it is. The cast
    // comes first because a plain char may be signed, and bytes from 0x80 up would otherwise be
    // negative.
    if (const uint8_t base = cp1250::TypedFold(static_cast<uint8_t>(c))) {
      c = static_cast<char>(base);
      folded = true;
    }
  }
  return folded;
}

}  // namespace

void TMF::BuildResultGrid() {
  TheList = new TResultGrid(this);
  TheList->setObjectName(QStringLiteral("TheList"));
  Model = new TFoundModel(Master, this);
  TheList->setModel(Model);
  TheList->setFont(ArialFont(11));
  TheList->setSelectionBehavior(QAbstractItemView::SelectRows);
  TheList->setSelectionMode(QAbstractItemView::SingleSelection);
  TheList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TheList->setShowGrid(false);
  TheList->setWordWrap(false);
  // Tab moves the focus on to the next control instead of stepping through the cells.
  TheList->setTabKeyNavigation(false);
  // Fixed row heights: measuring a million rows would take seconds at every search.
  QHeaderView* rows = TheList->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(20);
  QHeaderView* header = TheList->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(false);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setFixedHeight(20);
  header->setMinimumSectionSize(0);
  // Together 335 pixels, just inside the grid's design width of 338. The widths can only be set
  // once the model is attached, since the header has no columns before that.
  const int widths[] = {130, 139, 66};
  for (int column = 0; column < 3; ++column) TheList->setColumnWidth(column, widths[column]);
  TheList->installEventFilter(this);
  Anchors->Place(TheList, {5, 32, 338, 266}, akAll, kClientDesign);
  ShowEmptyRow();
}

void TMF::BuildSearchRow() {
  L1 = new QLabel(QStringLiteral("Hledej:"), this);
  L1->setObjectName(QStringLiteral("L1"));
  L1->setTextFormat(Qt::PlainText);
  // Sized to its caption, as the toolkit's labels are.
  Anchors->Place(L1, {5, 8, std::max(33, L1->sizeHint().width()), 13}, akLeftTop, kClientDesign);

  ForSearch = new QLineEdit(this);
  ForSearch->setObjectName(QStringLiteral("ForSearch"));
  ForSearch->setValidator(new TLowerCaseValidator(ForSearch));
  // No length limit of our own (Qt's default would be 32767).
  ForSearch->setMaxLength(std::numeric_limits<int>::max());
  ForSearch->installEventFilter(this);
  RouteEditCopies(ForSearch, Services);
  // textChanged also fires when the program sets the text, so SetQueryText takes the bold off just
  // as typing does.
  connect(ForSearch, &QLineEdit::textChanged, this, [this] { ForSearchChange(); });
  Anchors->Place(ForSearch, {40, 5, 172, 21}, akLeft | akTop | akRight, kClientDesign);

  Search = new QPushButton(QStringLiteral("Hledej"), this);
  Search->setObjectName(QStringLiteral("Search"));
  connect(Search, &QPushButton::clicked, this, [this] { RunAsHandler(&TMF::SearchClick); });
  EnterClicksButton(Search);
  Anchors->Place(Search, {213, 5, 63, 21}, akTop | akRight, kClientDesign);

  Settings = new QPushButton(QStringLiteral("Nastavení"), this);
  Settings->setObjectName(QStringLiteral("Settings"));
  connect(Settings, &QPushButton::clicked, this, [this] { RunAsHandler(&TMF::SettingsClick); });
  EnterClicksButton(Settings);
  Anchors->Place(Settings, {277, 5, 63, 21}, akTop | akRight, kClientDesign);
}

std::string TMF::QueryText() const { return QStringToCp1250(ForSearch->text()); }

void TMF::SetQueryText(const std::string& text) { ForSearch->setText(Cp1250ToQString(text)); }

int TMF::CurrentRow() const {
  const QModelIndex current = TheList->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// SearchHow1 and SearchHow2 exclude each other, so SearchHow2 alone decides the mode: unchecked
// means that a match must begin with the query.
SearchOptions TMF::CurrentOptions() const {
  SearchOptions options;
  options.OrigSearch = SearchWhat1->isChecked();
  options.TranSearch = SearchWhat2->isChecked();
  options.FullTextSearch = SearchHow2->isChecked();
  return options;
}

// The cast holds because BuildResultGrid creates TheList as a TResultGrid. Going through
// MakeCurrentVisible, not setCurrentIndex, makes the grid scroll to the row again after a resize.
void TMF::MakeCurrent(int row) { static_cast<TResultGrid*>(TheList)->MakeCurrentVisible(row); }

void TMF::ShowEmptyRow() {
  Model->ShowEmptyRow();
  MakeCurrent(0);
}

void TMF::SetSearchBold(bool bold) {
  // ForSearchChange comes here at every change of the text, so the font is left alone unless its
  // weight really changes.
  if (ForSearch->font().bold() == bold) return;
  QFont font = ForSearch->font();
  font.setBold(bold);
  ForSearch->setFont(font);
}

void TMF::SearchClick() { Find(true); }

void TMF::Find(bool copy) {
  const std::string query = QueryText();
  TSearchResult result = Index.Search(query, CurrentOptions());
  if (query.empty()) {
    // Every master entry; the current row stays, moved up when the list got shorter.
    const int row = CurrentRow();
    Model->ShowFound(std::move(result.Found));
    const int rows = Model->rowCount();
    if (row >= 0 && rows > 0) TheList->setCurrentIndex(Model->index(std::min(row, rows - 1), 0));
    return;
  }
  if (result.Found.empty()) {
    ShowEmptyRow();
  } else {
    Model->ShowFound(std::move(result.Found));
    MakeCurrent(0);
    if (copy && ClipConn2->isChecked()) {
      // Each exact match in turn, each one's translation copied: the answer's copy is last.
      for (const uint32_t exact : result.Exact) {
        MakeCurrent(static_cast<int>(exact));
        CopyTranslation();
      }
    }
    // The answer ends current, whether or not anything was copied.
    if (const std::optional<uint32_t> answer = AnswerPosition(result))
      MakeCurrent(static_cast<int>(*answer));
  }
  SetSearchBold(true);
}

// Returns true when the key has been dealt with here, and false when the box should handle it as
// usual.
bool TMF::ForSearchKeyPress(QKeyEvent* event) {
  const int key = event->key();
  const bool ctrlOrAlt = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ctrlOrAlt) {
    RunAsHandler(&TMF::SearchClick);
    return true;
  }
  if (key == Qt::Key_Escape && !ctrlOrAlt) {
    // When the box held text, this also clears the bold. The search that follows has an empty
    // query and so lists every master entry.
    SetQueryText({});
    RunAsHandler(&TMF::SearchClick);
    return true;
  }
  // The box takes no text typed with Ctrl (or Ctrl+Shift) alone held down: nothing to fold.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  // Only these exact combinations leave here. Ctrl+Alt goes on to the folding, since some
  // platforms report AltGr that way and it types letters.
  if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
    return false;
  // Typed accented letters go in as their base letters; pasted text keeps its accents.
  std::string bytes = QStringToCp1250(event->text());
  if (!FoldTyped(bytes)) return false;
  // insert replaces the selected text, as typing would, and the true returned keeps the accented
  // letter from being added as well.
  ForSearch->insert(Cp1250ToQString(bytes));
  return true;
}

// Changes the event in place, so the box then takes the folded text by its normal route. An event
// that carries only text still being composed is left alone.
void TMF::ForSearchInputMethod(QInputMethodEvent* event) {
  if (event->commitString().isEmpty()) return;
  std::string bytes = QStringToCp1250(event->commitString());
  if (FoldTyped(bytes))
    event->setCommitString(Cp1250ToQString(bytes), event->replacementStart(),
                           event->replacementLength());
}

void TMF::ForSearchChange() { SetSearchBold(false); }

void TMF::CopyTranslation() { Services.Clipboard().PutText(Model->CellText(CurrentRow(), 1)); }
