#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/files/file_types.h"
#include "platform/files/input_stream.h"
#include "platform/lang/runtime.h"

namespace rlz::files {

// A line-sequential text file, opened for input. A line ends at LF; a CR before the LF is
// dropped; the last line needs no LF; a UTF-8 byte-order mark at the start of the file is no part
// of the first line. A line longer than the record area is cut to it, and the rest of that line
// is skipped. A line is looked at for 64 KiB at most: one that runs on past that is cut like any
// long line, and the file ends there, unread.
class LineSequentialFile final : public lang::RuntimeFile {
 public:
  LineSequentialFile(std::span<char> record_area, StatusItem status);
  LineSequentialFile(const LineSequentialFile&) = delete;
  LineSequentialFile& operator=(const LineSequentialFile&) = delete;

  Condition open(OpenMode mode, std::string_view name_item,
                 OnFailure on_failure = OnFailure::kDefaultHandling);
  // Puts the next line at the start of the record area, the rest of the area spaces.
  Condition read_next(OnFailure on_failure = OnFailure::kDefaultHandling);
  // The length of the line last read, as placed in the record area.
  [[nodiscard]] std::size_t line_length() const { return line_length_; }
  Condition close(OnFailure on_failure = OnFailure::kDefaultHandling);

  [[nodiscard]] bool is_open() const;

  void end_event() override {}
  void close_at_stop() override;

 private:
  std::span<char> record_area_;
  StatusItem status_;
  InputStream stream_{"line-sequential"};
  std::size_t line_length_ = 0;
  bool past_bound_ = false;
};

}  // namespace rlz::files
