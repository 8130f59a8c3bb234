#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/files/file_types.h"
#include "platform/files/input_stream.h"
#include "platform/lang/runtime.h"

namespace rlz::files {

// A relative file: a flat file of fixed-length records, record n at byte (n - 1) * length.
// Opened for input only.
class RelativeFile final : public lang::RuntimeFile {
 public:
  RelativeFile(std::span<char> record_area, StatusItem status);
  RelativeFile(const RelativeFile&) = delete;
  RelativeFile& operator=(const RelativeFile&) = delete;

  Condition open(OpenMode mode, std::string_view name_item,
                 OnFailure on_failure = OnFailure::kDefaultHandling);
  // Reads record number `relative_key` (from 1) into the record area; a record that is not
  // wholly in the file does not exist.
  Condition read_key(std::uint32_t relative_key,
                     OnFailure on_failure = OnFailure::kDefaultHandling);
  Condition close(OnFailure on_failure = OnFailure::kDefaultHandling);

  [[nodiscard]] bool is_open() const;

  void end_event() override {}
  void close_at_stop() override;

 private:
  std::span<char> record_area_;
  StatusItem status_;
  InputStream stream_{"relative"};
};

}  // namespace rlz::files
