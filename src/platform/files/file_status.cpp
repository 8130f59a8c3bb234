/*
 * Turns the outcome of a file operation into what the program sees: two status digits, a condition
 * to branch on and, for failures that are neither invalid key nor at end, a message. The work
 * comes together in complete(), which fills the status item first, then updates the remembered
 * failures and reports last.
 */
#include "platform/files/file_status.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/lang/runtime_messages.h"

namespace rlz::files {
namespace {

Condition condition_of(FileStatus status) {
  switch (status) {
    case FileStatus::kOk: return Condition::kNone;
    case FileStatus::kAtEnd: return Condition::kAtEnd;
    // Duplicate key (22) and no record (23) share the invalid-key branch; a status without a case,
    // such as 35 or 94, becomes kOtherError.
    case FileStatus::kDuplicateKey:
    case FileStatus::kNoRecord: return Condition::kInvalidKey;
    default: return Condition::kOtherError;
  }
}

constexpr std::string_view kOpen = "OPEN";

lang::RuntimeMessage failure_message(std::string_view operation, std::string_view path,
                                     const Outcome& outcome) {
  return {lang::MessageKind::kFileFailure,  std::string(operation), std::string(path),
          static_cast<int>(outcome.status), outcome.cause,          outcome.detail};
}

// The status as the program's two digit characters.
std::array<char, 2> digits_of(FileStatus status) {
  // Status 35 gives '3' and '5', status 0 gives "00"; the sum fits a digit only for codes below
  // 100.
  const auto code = static_cast<unsigned>(status);
  return {static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)};
}

}  // namespace

Outcome system_failure(FileStatus status, int error_number) {
  return {status, std::strerror(error_number)};
}

// Errors without a case of their own, such as ENOTDIR, become kIoError (30), with the system's
// text still in the detail.
Outcome open_failure(int error_number) {
  switch (error_number) {
    case ENOENT: return system_failure(FileStatus::kNotFound, error_number);
    case EACCES:
    case EPERM: return system_failure(FileStatus::kNoPermission, error_number);
    case ENAMETOOLONG: return system_failure(FileStatus::kBadName, error_number);
    default: return system_failure(FileStatus::kIoError, error_number);
  }
}

void report_failure(std::string_view operation, std::string_view path, const Outcome& outcome) {
  lang::report_runtime_message(failure_message(operation, path, outcome));
}

Condition complete(StatusItem item, const Outcome& outcome, OnFailure on_failure,
                   std::string_view operation, std::string_view path) {
  const auto digits = digits_of(outcome.status);
  std::copy(digits.begin(), digits.end(), item.begin());
  const Condition condition = condition_of(outcome.status);
  // The operation is compared as text, so the open bookkeeping depends on callers passing exactly
  // "OPEN".
  if (operation == kOpen) {
    if (condition == Condition::kNone) lang::forget_open_failure();
    if (condition == Condition::kOtherError) {
      lang::remember_open_failure(failure_message(operation, path, outcome));
    }
  }
  // Remembered under kReturn as well, where no message is issued.
  if (condition == Condition::kOtherError) {
    lang::remember_file_failure(failure_message(operation, path, outcome));
  }
  if (condition == Condition::kOtherError && on_failure == OnFailure::kDefaultHandling) {
    report_failure(operation, path, outcome);
  }
  return condition;
}

}  // namespace rlz::files
