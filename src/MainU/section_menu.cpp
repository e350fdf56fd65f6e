// The result grid's context menu (right click, the menu key, Shift+F10): opens the current
// row's section file with the desktop's program for it, so a wrong term is one click from its
// fix (the reload then brings the fix in), and the guide (help.cpp).
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QUrl>

#include "MainU/found_model.h"
#include "MainU/tmf.h"
#include "glossary_files/glossary_files.h"

void TMF::BuildGridMenu() {
  GridMenu = new QMenu(this);
  GridMenu->setObjectName(QStringLiteral("GridMenu"));
  GridOpenSection = GridMenu->addAction(QStringLiteral("Otevřít soubor sekce"));
  GridOpenSection->setObjectName(QStringLiteral("GridOpenSection"));
  connect(GridOpenSection, &QAction::triggered, this,
          [this] { RunAsHandler(&TMF::GridOpenSectionClick); });
  SectionFileOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  GridMenu->addSeparator();
  GridHelp = GridMenu->addAction(QStringLiteral("Nápověda (F1)"));
  GridHelp->setObjectName(QStringLiteral("GridHelp"));
  connect(GridHelp, &QAction::triggered, this, [this] { RunAsHandler(&TMF::HelpClick); });
  TheList->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area gives the position in its viewport's coordinates.
  connect(TheList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowGridMenu(TheList->viewport()->mapToGlobal(at)); });
}

void TMF::ShowGridMenu(const QPoint& globalPos) {
  const int row = CurrentRow();
  GridOpenSection->setEnabled(row >= 0 && static_cast<size_t>(row) < Model->Found().size());
  GridMenu->popup(globalPos);
}

bool TMF::GridMenuKey(QKeyEvent* event) {
  if (event->key() != Qt::Key_F10 ||
      (event->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
    return false;
  // At the current row, as the menu key opens it.
  const QRect cell = TheList->visualRect(TheList->currentIndex());
  const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
  ShowGridMenu(TheList->viewport()->mapToGlobal(at));
  return true;
}

void TMF::GridOpenSectionClick() {
  const int row = CurrentRow();
  const std::vector<uint32_t>& found = Model->Found();
  if (row < 0 || static_cast<size_t>(row) >= found.size()) return;
  const TTLlist& section = Lists[Master.Ref(found[static_cast<size_t>(row)]).Section];
  const std::string path = SectionFilePath(TextsFolder(ProgramFolder), section.FileName);
  SectionFileOpener(QUrl::fromLocalFile(QString::fromStdString(path)));
}
