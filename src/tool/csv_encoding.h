#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/csv.h"

namespace rlz::tool {

// The encoding of a CSV file as Japanese offices write them: UTF-8 with or without a byte order
// mark, or CP932 (Shift-JIS, as Excel saves "CSV"). The mark decides; without it the first line
// outside ASCII does: UTF-8 where it is well-formed UTF-8 (as KKPATH.SET is read), else CP932
// where it reads as that. Every later line must be in the same encoding.
class CsvEncoding {
 public:
  explicit CsvEncoding(bool marked_utf8) : kind_(marked_utf8 ? Kind::kUtf8 : Kind::kUndecided) {}

  // The record's fields in UTF-8; nothing when the record is not in the file's encoding.
  [[nodiscard]] std::optional<std::vector<std::string>> decode(const CsvRecord& record);
  // Why a record that decode() refused is no text, for its line.
  [[nodiscard]] std::string line_fault() const;
  // What to do about the lines refused, said once for the whole file.
  [[nodiscard]] std::string hint(bool marked_utf8) const;

 private:
  enum class Kind { kUndecided, kUtf8, kCp932 };
  Kind kind_;
};

}  // namespace rlz::tool
