#include "MainU/shown_text.h"

#include <algorithm>

#include "platform/qt_cp1250.h"

namespace {

// Control characters as their pictures, and "…" after a cut text.
QString AsShown(QString shown, bool cut) {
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

}  // namespace

QString ShownCellText(std::string_view text) {
  // Windows-1250 takes one byte per character, so the cut can be made before converting.
  const bool cut = text.size() > static_cast<size_t>(kShownCellChars);
  if (cut) text = text.substr(0, static_cast<size_t>(kShownCellChars - 1));
  return AsShown(Cp1250ToQString(text), cut);
}

QString ShownUnicodeText(const QString& text) {
  const bool cut = text.size() > kShownCellChars;
  // Most texts hold no control character: shared, not copied.
  if (!cut && std::none_of(text.begin(), text.end(),
                           [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
    return text;
  return AsShown(cut ? text.left(kShownCellChars - 1) : text, cut);
}
