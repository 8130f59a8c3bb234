#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/file_types.h"
#include "platform/lang/runtime_messages.h"

namespace rlz::files {

// The two-digit file status codes of record-file handling (ISO/IEC 1989).
enum class FileStatus : std::uint8_t {
  kOk = 0,
  kAtEnd = 10,
  kDuplicateKey = 22,
  kNoRecord = 23,
  kIoError = 30,
  kBadName = 31,
  kNotFound = 35,
  kNoPermission = 37,
  kWrongOrganisation = 39,
  kAlreadyOpen = 41,
  kNotOpen = 42,
  kNoPosition = 46,
  kNotOpenForReading = 47,
  kNotOpenForWriting = 48,
  kNotOpenForChange = 49,
  kLocked = 93,
  kChangedSinceRead = 94,  // another program changed the file between an event's read and write
  kReplaced = 95,          // the file open is no longer the one under its name
};

// What one step of an operation came to; the detail is SQLite's or the system's own words, the
// cause what the failure means for the operator when its status alone would mislead.
struct Outcome {
  FileStatus status = FileStatus::kOk;
  std::string detail;
  lang::FailureCause cause = lang::FailureCause::kByStatus;

  [[nodiscard]] bool ok() const { return status == FileStatus::kOk; }
};

[[nodiscard]] Outcome system_failure(FileStatus status, int error_number);

// The status for a file that could not be opened: kNotFound only when nothing is at the path.
[[nodiscard]] Outcome open_failure(int error_number);

// The default failure handling: one run-time message naming the operation, the file, the status
// and the cause.
void report_failure(std::string_view operation, std::string_view path, const Outcome& outcome);

// Fills the status item and answers the condition; an outcome that is neither invalid key nor at
// end also goes to the default failure handling when the caller asked for it. A failed open is
// also remembered until an open succeeds, whoever tests its status.
Condition complete(StatusItem item, const Outcome& outcome, OnFailure on_failure,
                   std::string_view operation, std::string_view path);

}  // namespace rlz::files
