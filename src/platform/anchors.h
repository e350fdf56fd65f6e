// The toolkit's anchor rules for controls placed at fixed positions: a control keeps its place
// relative to the parent's edges it is anchored to. Per direction, an edge anchored to both
// sides stretches with the parent; anchored to one side it keeps its distance to that side;
// anchored to neither it keeps its size and its centre keeps its proportional place.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;  // a combination of TAnchor flags
inline constexpr TAnchors akLeftTop = akLeft | akTop;
inline constexpr TAnchors akAll = akLeft | akTop | akRight | akBottom;

// The rectangle of a control designed at `design` inside a parent of `parentDesign` size, once
// the parent measures `parent`.
QRect AnchoredRect(const QRect& design, const QSize& parentDesign, TAnchors anchors,
                   const QSize& parent);

// Keeps child widgets placed by their anchors whenever their parent is resized.
class TAnchorKeeper : public QObject {
 public:
  using QObject::QObject;

  // Places `child` by its design rectangle inside its parent, designed at `parentDesign`, now
  // and at every resize of the parent.
  void Place(QWidget* child, const QRect& design, TAnchors anchors, const QSize& parentDesign);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TPlaced {
    QWidget* Child;
    QRect Design;
    TAnchors Anchors;
    QSize ParentDesign;
  };
  void Apply(const TPlaced& placed) const;

  std::vector<TPlaced> Placed;
  std::vector<QObject*> Watched;
};
