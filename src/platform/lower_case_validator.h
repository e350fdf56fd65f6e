// The search box's text rule: the box holds only what Windows-1250 can hold ("?" for any
// other character) and keeps it in small letters by the code page's mapping ('Č' becomes 'č').
// As a validator it covers typing, pasting, setText and input methods alike.
#pragma once

#include <QString>
#include <QValidator>

// `text` as Windows-1250 holds it, in small letters.
QString LowerCaseCp1250(const QString& text);

class TLowerCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;

  // Rewrites `input` by LowerCaseCp1250 and keeps the cursor after the same characters; every
  // input is acceptable.
  State validate(QString& input, int& pos) const override;
};
