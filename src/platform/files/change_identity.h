#pragma once

#include <string>

namespace rlz::files {

// Who makes the changes of this process, as the change history records it.
struct ChangeIdentity {
  std::string user;     // the operating-system user
  std::string host;     // this machine's name
  std::string program;  // the program's name
};

// Found once per process.
[[nodiscard]] const ChangeIdentity& change_identity();

}  // namespace rlz::files
