#include "translated_files/read_support.h"

#include <algorithm>

namespace translated {

void Fail(const QString& path, int line, const QString& text) {
  const QString where = line > 0 ? QStringLiteral("%1:%2").arg(path).arg(line) : path;
  throw ETranslatedFileError((where + QStringLiteral(": ") + text).toStdString(), line);
}

int LineOfOffset(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace translated
