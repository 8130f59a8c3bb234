#pragma once

#include <span>

#include "platform/files/file_types.h"
#include "platform/files/server/pg_connection.h"

namespace rlz::files::server {

// Opens the file `name` on the server in its own transaction: kNotFound when the server holds no
// such file (then, in output mode, it is created, with the tables if they are missing);
// kWrongOrganisation when tables of our names are not ours; a schema without the change history
// gains it when the file is opened for writing;
// kNoPermission when the role may not do what `mode` asks. Nothing is created otherwise.
[[nodiscard]] Outcome open_file(Connection& connection, std::span<const char> name, OpenMode mode);

// Whether the server keeps the change history (a schema made before there was one does not until
// a file is opened for writing).
[[nodiscard]] Outcome keeps_history(Connection& connection, bool& present);

}  // namespace rlz::files::server
