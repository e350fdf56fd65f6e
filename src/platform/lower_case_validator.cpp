#include "platform/lower_case_validator.h"

#include "platform/qt_cp1250.h"
#include "platform_core/cp1250.h"

QString LowerCaseCp1250(const QString& text) {
  return Cp1250ToQString(cp1250::ToLower(QStringToCp1250(text)));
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
