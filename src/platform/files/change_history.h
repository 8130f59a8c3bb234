#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/file_status.h"

namespace rlz::files {

// One add, replace or delete as the change history keeps it: raw record images, no meaning.
struct RecordChange {
  std::int64_t number = 0;
  std::string at;  // local time, "2026-12-16 20:31:05.123"
  std::string user;
  std::string host;
  std::string program;
  std::string key;
  std::optional<std::string> before;  // none for an add
  std::optional<std::string> after;   // none for a delete
};

}  // namespace rlz::files
