#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rlz::tool {

// Comma-separated values as RFC 4180 has them: fields in double quotes may hold commas, line
// breaks and doubled quotes; a record ends at CRLF or LF, the last one also at the end of the
// input. A UTF-8 byte order mark at the start is skipped; empty lines are no records.
struct CsvRecord {
  std::size_t line = 0;  // where the record begins, from 1
  std::string_view raw;  // the bytes of the record as they stand in the input
  std::vector<std::string> fields;
  std::string error;  // why the record cannot be read, in the operator's words
};

[[nodiscard]] std::vector<CsvRecord> read_csv(std::string_view input);

// One record of fields, quoted where RFC 4180 asks for it, ended by CRLF.
[[nodiscard]] std::string csv_line(const std::vector<std::string_view>& fields);

}  // namespace rlz::tool
