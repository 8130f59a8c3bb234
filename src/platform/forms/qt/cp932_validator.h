#pragma once

#include <QValidator>

namespace rlz::forms {

// Lets into a text field only what a text value can hold: characters that CP932 has, up to the
// value's 256 bytes. What is stored is then exactly what was shown.
class Cp932Validator final : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& position) const override;
};

}  // namespace rlz::forms
