// The result grid's view: a read-only table without type-ahead (letters typed into it change
// nothing), which keeps the row that the program made current in view while its layout
// settles: scroll bars that a new result makes appear, or a window resized after a search,
// take room from the rows only after the search has scrolled, so it scrolls again then.
#pragma once

#include <QTableView>

class TResultGrid final : public QTableView {
 public:
  explicit TResultGrid(QWidget* parent = nullptr);

  // Makes `row` current and scrolls it fully into view, now and after every later change of
  // the view's size, until the user scrolls the grid.
  void MakeCurrentVisible(int row);

  // No type-ahead: the grid of the glossary has no search of its own.
  void keyboardSearch(const QString& search) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool FollowCurrent = false;
};
