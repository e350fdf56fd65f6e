/*
 * Picks a text type from a clipboard offer, recognises the secret hint and converts the received
 * bytes, all without state.
 */
#include "platform/offer_text.h"

#include <QString>

#include <algorithm>

#include "platform/qt_cp1250.h"

std::optional<std::string> PreferredTextType(const std::vector<std::string>& offered) {
  // Ranking follows kTextTypes, not the offer's order: {"STRING", "UTF8_STRING"} gives
  // "UTF8_STRING".
  for (const std::string& type : kTextTypes)
    if (std::find(offered.begin(), offered.end(), type) != offered.end()) return type;
  return std::nullopt;
}

bool Offers(const std::vector<std::string>& offered, const char* type) {
  return std::find(offered.begin(), offered.end(), type) != offered.end();
}

bool IsSecretHint(QByteArray value) {
  while (value.endsWith('\0')) value.chop(1);
  // Compared whole and case-sensitively, so "secret\0" matches but "Secret" doesn't.
  return value == "secret";
}

std::string OfferedTextToCp1250(const QByteArray& bytes) {
  // Cut before converting, so a huge text after a NUL costs nothing.
  const qsizetype nul = bytes.indexOf('\0');
  return QStringToCp1250(QString::fromUtf8(nul >= 0 ? bytes.left(nul) : bytes));
}
