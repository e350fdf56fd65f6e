#include "platform/lower_case_validator.h"

#include "platform/cp1250.h"

QString LowerCaseCp1250(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const std::string bytes =
      cp1250::ToLower(cp1250::FromUtf8({utf8.constData(), size_t(utf8.size())}));
  return QString::fromStdString(cp1250::ToUtf8(bytes));
}

QValidator::State TLowerCaseValidator::validate(QString& input, int& pos) const {
  const QString lowered = LowerCaseCp1250(input);
  if (lowered != input) {
    // A character outside the Basic Multilingual Plane becomes one "?", so the cursor moves.
    pos = static_cast<int>(LowerCaseCp1250(input.left(pos)).size());
    input = lowered;
  }
  return Acceptable;
}
