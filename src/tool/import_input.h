#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tool/input_file.h"
#include "tool/tax_category.h"

namespace rlz::tool {

// An import file read as a stream and checked line by line, before anything touches the master.
// What is kept is bounded by what a master can hold, whatever the size of the file.
struct ImportLine {
  std::size_t number;   // line of the CSV file, or record of the fixed-length file, from 1
  MasterRecord record;  // reserved bytes zero for CSV
};

struct BadLine {
  std::size_t number;
  std::string reason;
};

struct ImportInput {
  // A master has at most this many codes, 0000 to 9999: a file with more records can never be
  // imported, and is refused as soon as that shows.
  static constexpr std::size_t kMostRecords = 10'000;
  // Bad lines beyond these are counted, not kept.
  static constexpr std::size_t kShownBadLines = 100;

  std::vector<ImportLine> lines;  // one per code, the first line of each
  std::vector<BadLine> bad_lines;
  std::size_t bad_line_count = 0;
  std::string whole_file_fault;  // a fault of the file as a whole: nothing in it can be used
  std::string hint;              // what to do about the bad lines, when one thing fixes them all
  std::string_view numbering;    // how a line's number reads: "行目" or "件目"
};

// CSV (RFC 4180) in UTF-8, with or without a byte order mark, or in CP932, with or without the
// header line code,name,symbol,rate or コード,名称,記号,税率.
[[nodiscard]] ImportInput read_csv_import(InputFile& input);
// 50-byte records, CP932, as export --fixed writes them.
[[nodiscard]] ImportInput read_fixed_import(InputFile& input);

}  // namespace rlz::tool
