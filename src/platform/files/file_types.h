#pragma once

#include <cstddef>
#include <span>

namespace rlz::files {

enum class OpenMode { kInput, kOutput, kInputOutput };

// The fixed length of an indexed file's records and where in each its key lies.
struct RecordLayout {
  std::size_t record_length;
  std::size_t key_offset;
  std::size_t key_length;
};

// What an operation reports beside its status. The program's invalid-key or at-end branch runs on
// kInvalidKey or kAtEnd; its not-invalid-key branch only on kNone. kOtherError is any other
// failure.
enum class Condition { kNone, kInvalidKey, kAtEnd, kOtherError };

// Whether a failure other than invalid key or at end goes to the default failure handling (a
// run-time message, then control returns) or only back to the caller, who tests the status.
enum class OnFailure { kDefaultHandling, kReturn };

enum class StartRelation { kEqual, kGreater, kNotLess, kLess, kNotGreater };

// The program's two-character file status item, which every operation fills.
using StatusItem = std::span<char, 2>;

}  // namespace rlz::files
