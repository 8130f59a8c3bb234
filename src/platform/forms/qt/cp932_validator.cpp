#include "platform/forms/qt/cp932_validator.h"

#include "platform/forms/exchange_values.h"
#include "platform/forms/qt/cp932_text.h"

namespace rlz::forms {

QValidator::State Cp932Validator::validate(QString& input, int& /*position*/) const {
  const auto encoded = encode_cp932(input);
  return encoded && encoded->size() <= TextValue::kSize ? Acceptable : Invalid;
}

}  // namespace rlz::forms
