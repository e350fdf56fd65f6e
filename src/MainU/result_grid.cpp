#include "MainU/result_grid.h"

#include <QScrollBar>

TResultGrid::TResultGrid(QWidget* parent) : QTableView(parent) {
  // Dragging the thumb, a click on the bar or the wheel: the user has chosen what to see.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this] { FollowCurrent = false; });
}

void TResultGrid::MakeCurrentVisible(int row) {
  const QModelIndex index = model()->index(row, 0);
  setCurrentIndex(index);
  scrollTo(index);
  FollowCurrent = true;
}

void TResultGrid::keyboardSearch(const QString&) {}

void TResultGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (!FollowCurrent) return;
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  // Only the rows follow: the columns stay scrolled where the user left them.
  const int columnsAt = horizontalScrollBar()->value();
  scrollTo(current);
  horizontalScrollBar()->setValue(columnsAt);
}
