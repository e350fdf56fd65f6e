// The two fonts of the window, by character height in logical pixels: the window's own
// sans-serif and Arial (or a free font with Arial's metrics) for the grid and the progress text.
#pragma once

#include <QFont>
#include <QString>

// Arial, or a metric-compatible free sans-serif.
inline QFont ArialFont(int pixelSize) {
  QFont font;
  font.setFamilies(
      {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  return font;
}

// The window's font. The platform's sans-serif here (DejaVu Sans) runs about 13% wider than
// the design's font and would cut the captions; an Arial-metric sans-serif fits them, and the
// platform's is the fallback.
inline QFont WindowFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                    QStringLiteral("Arial"), QStringLiteral("sans-serif")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  return font;
}
