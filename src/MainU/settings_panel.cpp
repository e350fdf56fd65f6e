// The settings panel: it takes the grid's place, locks the window's size while shown, and
// when applied rebuilds the master list from the checked sections and searches again. The
// option controls are the option state itself; searches read them when they run.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableView>

#include "MainU/tmf.h"
#include "MainU/window_settings.h"
#include "platform/anchors.h"
#include "platform/enter_clicks_button.h"

namespace {

// Each design size repeats the width and height that the parent gets in its own Place call, such
// as {5, 32, 338, 266} for SetP. The children's rectangles are given against it, so a changed
// parent rectangle needs the same change here.
constexpr QSize kSetPDesign{338, 266};
constexpr QSize kSetIPDesign{333, 255};
constexpr QSize kRowBoxDesign{314, 35};
constexpr QSize kSearchWhereDesign{314, 83};
constexpr QSize kClipConnDesign{314, 54};

// The window size that opening the panel gives a smaller window.
constexpr int kPanelWidth = 360;
constexpr int kPanelHeight = 300;

// Outer sizes, frame included; SetSizeLimits takes the frame off before handing them to Qt.
constexpr int kMinWidth = 250;
constexpr int kMinHeight = 200;

// The section check list's rows are 13 pixels high.
class TCheckListRowHeight final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Only the height is fixed; the width still comes from the row's own content.
    return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
  }
};

// Sets the starting state before the caller connects any signal, so building the panel runs no
// toggled handler.
template <typename Button>
Button* MakeButton(QWidget* parent, const char* name, const QString& caption, bool checked) {
  auto* button = new Button(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setChecked(checked);
  return button;
}

// With a null `style` the group keeps the style it would have anyway.
QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, QStyle* style) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(QString::fromLatin1(name));
  if (style) group->setStyle(style);
  return group;
}

}  // namespace

void TMF::BuildSettingsPanel() {
  SetP = new QFrame(this);
  SetP->setObjectName(QStringLiteral("SetP"));
  SetP->setFrameStyle(QFrame::NoFrame);
  SetP->hide();
  Anchors->Place(SetP, {5, 32, 338, 266}, akAll, kClientDesign);

  SetIP = new QFrame(SetP);
  SetIP->setObjectName(QStringLiteral("SetIP"));
  SetIP->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  SetIP->setLineWidth(2);
  Anchors->Place(SetIP, {1, 4, 333, 255}, akTop | akBottom, kSetPDesign);

  // Group boxes in the classic style: its frame runs through the middle of the caption, so the
  // controls at their design positions stay clear of it (Fusion draws the frame below it).
  QStyle* groupStyle = QStyleFactory::create(QStringLiteral("Windows"));
  // QWidget::setStyle takes no ownership, so the window owns the one style that all four groups
  // share. The factory returns null for a style it doesn't know, hence the check.
  if (groupStyle) groupStyle->setParent(this);

  BuildSearchGroups(groupStyle);
  BuildSectionGroup(groupStyle);
  BuildClipboardGroup(groupStyle);

  SetOK = new QPushButton(QStringLiteral("Potvrdit nastavení"), SetIP);
  SetOK->setObjectName(QStringLiteral("SetOK"));
  Anchors->Place(SetOK, {112, 224, 121, 25}, akBottom, kSetIPDesign);
  connect(SetOK, &QPushButton::clicked, this, [this] { RunAsHandler(&TMF::SetOKClick); });
  EnterClicksButton(SetOK);
}

void TMF::BuildSearchGroups(QStyle* groupStyle) {
  SearchWhat =
      MakeGroup(SetIP, "SearchWhat", QStringLiteral(" Kde se bude výraz vyhledávat: "), groupStyle);
  Anchors->Place(SearchWhat, {10, 8, 314, 35}, akLeft | akTop | akRight, kSetIPDesign);
  SearchWhat1 = MakeButton<QCheckBox>(SearchWhat, "SearchWhat1",
                                      QStringLiteral("v originálních názvech"), true);
  Anchors->Place(SearchWhat1, {16, 14, 137, 17}, akLeftTop, kRowBoxDesign);
  SearchWhat2 = MakeButton<QCheckBox>(SearchWhat, "SearchWhat2",
                                      QStringLiteral("v přeložených názvech"), true);
  Anchors->Place(SearchWhat2, {153, 16, 144, 14}, akLeftTop, kRowBoxDesign);
  // Unlike clicked, toggled also fires when code changes the box, so a setChecked call that alters
  // the state runs these handlers too. They are connected once both boxes exist.
  connect(SearchWhat1, &QCheckBox::toggled, this, [this] { RunAsHandler(&TMF::SearchWhat1Click); });
  connect(SearchWhat2, &QCheckBox::toggled, this, [this] { RunAsHandler(&TMF::SearchWhat2Click); });

  SearchHow =
      MakeGroup(SetIP, "SearchHow", QStringLiteral(" Jak se bude vyhledávat: "), groupStyle);
  Anchors->Place(SearchHow, {10, 45, 314, 35}, akLeft | akTop | akRight, kSetIPDesign);
  // The two radio buttons exclude each other because they share the parent SearchHow.
  // CurrentOptions therefore reads SearchHow2 alone: checked means full text, unchecked means
  // SearchHow1 is chosen.
  SearchHow1 = MakeButton<QRadioButton>(SearchHow, "SearchHow1",
                                        QStringLiteral("začínající výrazem"), false);
  Anchors->Place(SearchHow1, {16, 14, 113, 17}, akLeftTop, kRowBoxDesign);
  SearchHow2 =
      MakeButton<QRadioButton>(SearchHow, "SearchHow2", QStringLiteral("obsahující výraz"), true);
  Anchors->Place(SearchHow2, {153, 14, 113, 17}, akTop | akRight, kRowBoxDesign);
}

void TMF::BuildSectionGroup(QStyle* groupStyle) {
  SearchWhere = MakeGroup(SetIP, "SearchWhere",
                          QStringLiteral(" Z jakých sekcí se bude vyhledávat: "), groupStyle);
  Anchors->Place(SearchWhere, {10, 82, 314, 83}, akAll, kSetIPDesign);
  // Row i stands for section i of Lists: RebuildMaster pairs them by position alone, so the rows
  // must keep the order of Lists.
  SearchWhere1 = new QListWidget(SearchWhere);
  SearchWhere1->setObjectName(QStringLiteral("SearchWhere1"));
  SearchWhere1->setItemDelegate(new TCheckListRowHeight(SearchWhere1));
  SearchWhere1->setContextMenuPolicy(Qt::CustomContextMenu);
  SearchWhere1->installEventFilter(this);
  Anchors->Place(SearchWhere1, {16, 16, 281, 61}, akAll, kSearchWhereDesign);

  SWmenu = new QMenu(this);
  SWmenu->setObjectName(QStringLiteral("SWmenu"));
  SWMall = SWmenu->addAction(QStringLiteral("Označit vše"));
  SWMall->setObjectName(QStringLiteral("SWMall"));
  SWMnone = SWmenu->addAction(QStringLiteral("Odznačit vše"));
  SWMnone->setObjectName(QStringLiteral("SWMnone"));
  SWMinvert = SWmenu->addAction(QStringLiteral("Otočit označení"));
  SWMinvert->setObjectName(QStringLiteral("SWMinvert"));
  connect(SWMall, &QAction::triggered, this, [this] { RunAsHandler(&TMF::SWMallClick); });
  connect(SWMnone, &QAction::triggered, this, [this] { RunAsHandler(&TMF::SWMnoneClick); });
  connect(SWMinvert, &QAction::triggered, this, [this] { RunAsHandler(&TMF::SWMinvertClick); });
  connect(SearchWhere1, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { SWmenu->popup(SearchWhere1->viewport()->mapToGlobal(at)); });
}

void TMF::BuildClipboardGroup(QStyle* groupStyle) {
  ClipConn = MakeGroup(SetIP, "ClipConn", QStringLiteral(" Propojení se schránkou "), groupStyle);
  Anchors->Place(ClipConn, {10, 167, 314, 54}, akLeft | akRight | akBottom, kSetIPDesign);
  ClipConn1 = MakeButton<QCheckBox>(ClipConn, "ClipConn1",
                                    QStringLiteral("Vyhledávat slova ze schránky"), true);
  Anchors->Place(ClipConn1, {16, 16, 289, 17}, akLeftTop, kClipConnDesign);
  // Read by Find at the moment of a search, and only when that search was asked to copy.
  ClipConn2 = MakeButton<QCheckBox>(
      ClipConn, "ClipConn2", QStringLiteral("Ukládat nalezené překlady do schránky (jen přesné)"),
      true);
  Anchors->Place(ClipConn2, {16, 34, 289, 17}, akLeftTop, kClipConnDesign);
}

void TMF::SetSizeLimits() {
  // The limits are outer sizes; Qt's are the client area's.
  const QSize frame = frameGeometry().size() - size();
  // With a frame 10 wide and 30 high, the client minimum becomes 240 by 170. The max with 0 keeps
  // a frame larger than the limit from giving a negative size.
  setMinimumSize(std::max(0, kMinWidth - frame.width()), std::max(0, kMinHeight - frame.height()));
  // Lifts the maximum that SettingsClick set to lock the window.
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TMF::SettingsClick() {
  // Taken before any resizing, since SetOKClick puts the window back to these bounds.
  RestoreBounds = FrameBounds();
  const int width = RestoreBounds.Right - RestoreBounds.Left;
  const int height = RestoreBounds.Bottom - RestoreBounds.Top;
  // One side below the design size is enough to replace both the size and the position.
  if (width < kDesignWidth || height < kDesignHeight)
    SetFrameBounds(CentredOnDesktop(kPanelWidth, kPanelHeight));
  // Equal minimum and maximum lock the size. This has to follow the resizing above, because it
  // freezes whatever size the window has now.
  setMinimumSize(size());
  setMaximumSize(size());
  SetP->show();
  TheList->hide();
}

// Applies the panel: the grid comes back, the window regains its limits and bounds, then the
// master list is rebuilt and searched.
void TMF::SetOKClick() {
  // Hidden first: the focus that leaves the panel may land in the search box.
  SetP->hide();
  TheList->show();
  // The limits go first: while minimum and maximum are still equal, Qt would hold the window at
  // the locked size and the old bounds could not return.
  SetSizeLimits();
  SetFrameBounds(RestoreBounds);
  // The search must come after the rebuild, as it runs on the index that the rebuild refreshes. It
  // also replaces the grid's found positions, which point into the previous master list.
  RebuildMaster();
  SearchClick();
}

// Entering the search box while the panel is open applies the settings. SetOKClick hides the panel
// before anything else, so a focus change that it causes itself finds the panel hidden here and
// doesn't apply twice.
void TMF::ForSearchEnter() {
  if (!SetP->isHidden()) SetOKClick();
}

void TMF::SearchWhat1Click() {
  TWindowSettings controls(*this);
  KeepOneSearchPlace(controls, 1, SearchWhat1->isChecked());
}

void TMF::SearchWhat2Click() {
  TWindowSettings controls(*this);
  KeepOneSearchPlace(controls, 2, SearchWhat2->isChecked());
}

// Like the other two menu actions, this changes only the ticks; the master list follows when
// RebuildMaster next reads them.
void TMF::SWMallClick() {
  for (int i = 0; i < SearchWhere1->count(); ++i) SearchWhere1->item(i)->setCheckState(Qt::Checked);
}

void TMF::SWMnoneClick() {
  for (int i = 0; i < SearchWhere1->count(); ++i)
    SearchWhere1->item(i)->setCheckState(Qt::Unchecked);
}

void TMF::SWMinvertClick() {
  for (int i = 0; i < SearchWhere1->count(); ++i) {
    QListWidgetItem* item = SearchWhere1->item(i);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

// Builds the master list from the ticked sections and brings the index and MasterEnabled in line
// with it. The grid is left alone, so the caller has to search afterwards.
void TMF::RebuildMaster() {
  std::vector<bool> enabled(Lists.size(), false);
  // Guards against lists of different length: with 5 sections and 3 rows, sections 3 and 4 stay
  // disabled, and surplus rows are ignored.
  const size_t items = std::min(Lists.size(), static_cast<size_t>(SearchWhere1->count()));
  for (size_t i = 0; i < items; ++i)
    enabled[i] = SearchWhere1->item(static_cast<int>(i))->checkState() == Qt::Checked;
  Master = BuildMaster(Lists, enabled);
  Index.SetMaster(Master);
  // Moved only now, because BuildMaster still needed the flags; `enabled` is not to be used after
  // this.
  MasterEnabled = std::move(enabled);
  CheckedGlossaryChanged();
}
