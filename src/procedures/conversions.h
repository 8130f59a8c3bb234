#pragma once

#include <span>

#include "data/zr_record.h"
#include "platform/forms/exchange_values.h"

namespace rlz::procedures {

// Conversions between the master record and the values of the form's fields.

// ZR-ZEIKBN from a code field's value: its last four integer digits, fraction and sign ignored.
void take_code(const forms::NumericValue& code, data::ZrRec& record);
// ZR-ZEIRITU from a rate field's value: three integer and two fraction digits, the rest dropped.
void take_rate(const forms::NumericValue& rate, data::ZrRec& record);
// A text field's value into a text field of the record, cut without splitting a character.
void take_text(const forms::TextValue& text, std::span<char> field);

[[nodiscard]] forms::NumericValue code_value(data::ZrRec& record);
[[nodiscard]] forms::NumericValue rate_value(data::ZrRec& record);
// A record's text field as it is stored, padded with spaces.
[[nodiscard]] forms::TextValue text_value(std::span<const char> field);

}  // namespace rlz::procedures
