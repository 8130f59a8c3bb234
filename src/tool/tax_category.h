#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/zr_record.h"

namespace rlz::tool {

// One record of the tax-rate master as its stored bytes; its fields are the record's own.
using MasterRecord = std::array<char, data::ZrRec::kLength>;

struct TaxCategory {
  std::string code;    // four digits
  std::string name;    // UTF-8, trailing spaces dropped
  std::string symbol;  // UTF-8, trailing spaces dropped
  std::string rate;    // "10.00"
};

// What is wrong with a stored record, in the operator's words; empty when nothing is.
[[nodiscard]] std::vector<std::string> faults_of(const MasterRecord& record);

// The record's fields for people; only for a record without faults.
[[nodiscard]] TaxCategory category_of(const MasterRecord& record);

// The record for typed-in fields (UTF-8), its reserved bytes taken from `reserved_from`; the
// reasons it cannot be made otherwise.
struct BuiltRecord {
  MasterRecord record{};
  std::vector<std::string> faults;
};
[[nodiscard]] BuiltRecord record_of(const TaxCategory& category, const MasterRecord& reserved_from);

// Whether the record's text is well-formed UTF-8 with a character beyond ASCII: where CP932
// should be, this means the file was written in the wrong encoding.
[[nodiscard]] bool written_as_utf8(const MasterRecord& record);

[[nodiscard]] std::string_view code_of(const MasterRecord& record);

}  // namespace rlz::tool
