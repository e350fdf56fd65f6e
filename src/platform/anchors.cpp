/*
 * Works out where a control goes once its parent has a new size, and puts it there. AnchoredRect
 * treats the two directions separately; TAnchorKeeper stores the design values of each child and
 * applies them again when its event filter sees the parent resized. Each placement starts from the
 * design rectangle, not from the current geometry, so rounding errors do not add up.
 */
#include "platform/anchors.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// One direction: start and length of the control, its parent's design and current length.
std::pair<int, int> AnchorSpan(int start, int length, int parentDesign, int parent, bool near,
                               bool far) {
  // For start 10, length 100 and a parent grown from 200 to 260, both edges give length 160, and
  // the far edge alone gives start 70.
  if (near && far) return {start, length + parent - parentDesign};
  if (far) return {start + parent - parentDesign, length};
  // The second test also keeps the division below from a zero design size. With neither edge, the
  // example's centre moves from 60 to 78, so the start becomes 28.
  if (near || parentDesign <= 0) return {start, length};
  const double centre = (start + length / 2.0) * parent / parentDesign;
  return {static_cast<int>(std::lround(centre - length / 2.0)), length};
}

}  // namespace

QRect AnchoredRect(const QRect& design, const QSize& parentDesign, TAnchors anchors,
                   const QSize& parent) {
  const auto [x, w] = AnchorSpan(design.x(), design.width(), parentDesign.width(), parent.width(),
                                 anchors & akLeft, anchors & akRight);
  const auto [y, h] = AnchorSpan(design.y(), design.height(), parentDesign.height(),
                                 parent.height(), anchors & akTop, anchors & akBottom);
  // A stretched control can come out negative in a small parent: length 100 designed for 200 gives
  // -20 at 80.
  return QRect(x, y, std::max(0, w), std::max(0, h));
}

void TAnchorKeeper::Place(QWidget* child, const QRect& design, TAnchors anchors,
                          const QSize& parentDesign) {
  QWidget* parent = child->parentWidget();
  Placed.push_back({child, design, anchors, parentDesign});
  if (std::find(Watched.begin(), Watched.end(), parent) == Watched.end()) {
    Watched.push_back(parent);
    parent->installEventFilter(this);
  }
  Apply(Placed.back());
}

void TAnchorKeeper::Apply(const TPlaced& placed) const {
  const QSize parent = placed.Child->parentWidget()->size();
  placed.Child->setGeometry(
      AnchoredRect(placed.Design, placed.ParentDesign, placed.Anchors, parent));
}

bool TAnchorKeeper::eventFilter(QObject* watched, QEvent* event) {
  // A resize of one parent looks at every placed child, so each child must still exist then.
  if (event->type() == QEvent::Resize)
    for (const TPlaced& placed : Placed)
      if (placed.Child->parentWidget() == watched) Apply(placed);
  return QObject::eventFilter(watched, event);
}
