#pragma once

#include <string_view>

#include "platform/files/file_types.h"
#include "platform/files/record_store.h"

namespace rlz::files {

// Opens the indexed file `name` (the path the program formed, without the record-manager
// suffix) on the PostgreSQL server that libpq's settings name. Several workstations may open
// the same file; each event is one transaction on the server.
[[nodiscard]] OpenedStore open_server_store(std::string_view name, OpenMode mode);

}  // namespace rlz::files
