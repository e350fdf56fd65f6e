#include "MainU/shown_text.h"

#include "platform/qt_cp1250.h"

QString ShownCellText(std::string_view text) {
  // Windows-1250 takes one byte per character, so the cut can be made before converting.
  const bool cut = text.size() > static_cast<size_t>(kShownCellChars);
  if (cut) text = text.substr(0, static_cast<size_t>(kShownCellChars - 1));
  QString shown = Cp1250ToQString(text);
  for (QChar& c : shown) {
    const char16_t code = c.unicode();
    if (code < 0x20)
      c = QChar(static_cast<char16_t>(0x2400 + code));
    else if (code == 0x7F)
      c = QChar(char16_t{0x2421});
  }
  if (cut) shown += QChar(char16_t{0x2026});
  return shown;
}
