// Windows-1250 bytes to and from Qt's Unicode strings, for the widgets and the clipboard.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

#include "platform_core/cp1250.h"

// Windows-1250 bytes as a QString.
inline QString Cp1250ToQString(std::string_view text) {
  return QString::fromStdString(cp1250::ToUtf8(text));
}

// A QString as Windows-1250 bytes; a character the code page lacks becomes "?".
inline std::string QStringToCp1250(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return cp1250::FromUtf8({utf8.constData(), static_cast<size_t>(utf8.size())});
}
