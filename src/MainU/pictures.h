// The program's own pictures, drawn at start instead of shipped as files: the about panel's
// logo and the application's icon.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

// The 273 x 89 logo of the about panel (24 bits a pixel).
QPixmap MakeLogo();

// The application's icon, at the usual sizes.
QIcon MakeAppIcon();

// A picture drawn as it is, also while its window is disabled (a QLabel would grey it out).
class TImage : public QWidget {
 public:
  TImage(QPixmap picture, QWidget* parent) : QWidget(parent), Picture(std::move(picture)) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap Picture;
};
