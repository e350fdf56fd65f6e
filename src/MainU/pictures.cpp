/*
 * Paints the logo and the icon in memory with QPainter. Both share DrawCards, which takes its
 * measures from the box it is given, so one drawing serves every size; TImage then paints a
 * finished pixmap unscaled from its top left corner.
 */
#include "MainU/pictures.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/fonts.h"

namespace {

const QColor kDeepBlue(0x1f, 0x3a, 0x68);
const QColor kLightBlue(0x4a, 0x7b, 0xc4);
const QColor kAmber(0xf2, 0xb1, 0x34);

// The window's font, bold or not.
QFont LogoFont(int pixelSize, bool bold) {
  QFont font = WindowFont(pixelSize);
  font.setBold(bold);
  return font;
}

// Two overlapping speech cards, the glossary's pair of terms.
void DrawCards(QPainter& p, const QRectF& box) {
  // In the logo's 62 x 62 box a card is 38.44 x 31: the back one starts at the left edge, 4.96
  // below the top, the front one ends at the right edge, 4.96 above the bottom, so they overlap by
  // about 14.9 x 9.9.
  const qreal w = box.width() * 0.62;
  const qreal h = box.height() * 0.5;
  const QRectF back(box.left(), box.top() + box.height() * 0.08, w, h);
  const QRectF front(box.right() - w, box.bottom() - h - box.height() * 0.08, w, h);
  const qreal r = box.height() * 0.08;
  p.setPen(Qt::NoPen);
  p.setBrush(kLightBlue);
  p.drawRoundedRect(back, r, r);
  p.setBrush(kAmber);
  p.drawRoundedRect(front, r, r);
  // The floor of 1 keeps the strokes visible in small icons: a 14.72 high box would give 0.74, the
  // logo's gives 3.1.
  p.setPen(QPen(Qt::white, qMax<qreal>(1.0, box.height() * 0.05), Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 2; ++i) {
    const qreal y = back.top() + back.height() * (0.35 + 0.3 * i);
    p.drawLine(QPointF(back.left() + w * 0.18, y), QPointF(back.right() - w * (0.3 + 0.2 * i), y));
    const qreal fy = front.top() + front.height() * (0.35 + 0.3 * i);
    p.drawLine(QPointF(front.left() + w * 0.18, fy),
               QPointF(front.right() - w * (0.18 + 0.25 * i), fy));
  }
}

}  // namespace

QPixmap MakeLogo() {
  QImage image(273, 89, QImage::Format_RGB888);
  // A new QImage holds undefined pixels, and this format has no alpha, so the background must be
  // painted.
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QLinearGradient band(0, 0, 273, 0);
  band.setColorAt(0, kDeepBlue);
  band.setColorAt(1, kLightBlue);
  p.fillRect(QRect(0, 0, 273, 6), band);

  DrawCards(p, QRectF(14, 16, 62, 62));

  p.setPen(kDeepBlue);
  p.setFont(LogoFont(34, true));
  p.drawText(QRect(88, 12, 180, 42), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Trelvana"));
  p.setPen(QColor(0x55, 0x5f, 0x6d));
  p.setFont(LogoFont(12, false));
  p.drawText(QRect(90, 54, 180, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Slovník překladů"));
  p.end();
  return QPixmap::fromImage(image);
}

QIcon MakeAppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(size, size);
    // The fill clears the undefined pixels of a new pixmap and leaves the area around the cards
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    DrawCards(p, QRectF(size * 0.04, size * 0.04, size * 0.92, size * 0.92));
    // Painting ends before the icon takes its copy of the pixmap.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, Picture);
}
