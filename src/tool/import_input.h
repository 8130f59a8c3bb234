#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tool/tax_category.h"

namespace rlz::tool {

// An import file read and checked line by line, before anything touches the master.
struct ImportLine {
  std::size_t number;   // line of the CSV file, or record of the fixed-length file, from 1
  MasterRecord record;  // reserved bytes zero for CSV
};

struct BadLine {
  std::size_t number;
  std::string reason;
};

struct ImportInput {
  std::vector<ImportLine> lines;
  std::vector<BadLine> bad_lines;
  std::string whole_file_fault;  // a fault of the file as a whole: nothing in it can be used
  std::string_view numbering;    // how a line's number reads: "行目" or "件目"
};

// CSV in UTF-8 (RFC 4180), with or without the header line code,name,symbol,rate.
[[nodiscard]] ImportInput read_csv_import(std::string_view data);
// 50-byte records, CP932, as export --fixed writes them.
[[nodiscard]] ImportInput read_fixed_import(std::string_view data);

}  // namespace rlz::tool
