/*
 * Builds the readers' error messages and locates, converts and compares text for them, without
 * shared state.
 */
#include "translated_files/read_support.h"

#include <QStringDecoder>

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

QString Utf8Text(std::string_view utf8) {
  if (!utf8.starts_with("\xEF\xBB\xBF"))
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The sizes are compared first, since std::equal would read past the end of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace translated
