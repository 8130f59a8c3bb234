#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/input_file.h"

namespace rlz::tool {

// Comma-separated values as RFC 4180 has them: fields in double quotes may hold commas, line
// breaks and doubled quotes; a record ends at CRLF or LF, the last one also at a lone CR or the
// end of the input. A UTF-8 byte order mark at the start is skipped; empty lines are no records.
struct CsvRecord {
  std::size_t line = 0;  // where the record begins, from 1
  std::string raw;       // the bytes of the record as they stand in the input, up to the bound
  std::vector<std::string> fields;
  std::string error;  // why the record cannot be read, in the operator's words
  bool cut = false;   // longer than any record of ours can be: the rest was skipped
};

// Reads the records of an input one after another, holding no more than one of them.
class CsvReader {
 public:
  // No record of a master comes near this; a longer one is cut here and reading goes on after
  // its line end, so that one endless line cannot take the memory.
  static constexpr std::size_t kLongestRecord = 1024;

  explicit CsvReader(InputFile& input) : input_(input) {}
  // The next record; none at the end of the input.
  [[nodiscard]] std::optional<CsvRecord> next();
  // Whether the input began with a UTF-8 byte order mark; known once the first record is read.
  [[nodiscard]] bool marked_utf8() const { return marked_utf8_; }

 private:
  CsvRecord read();
  void skip_to_line_end();
  bool take_line_end(int c);

  InputFile& input_;
  std::size_t line_ = 1;
  bool started_ = false;
  bool marked_utf8_ = false;
};

// One record of fields, quoted where RFC 4180 asks for it, ended by CRLF.
[[nodiscard]] std::string csv_line(const std::vector<std::string_view>& fields);

}  // namespace rlz::tool
