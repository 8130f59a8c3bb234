#pragma once

#include <string>

#include "platform/files/file_status.h"

namespace rlz::files {

// A directory that an administrator has set up for a group is group-writable and setgid: what
// is made in it belongs to the directory's group. A file made there gets the group's read and
// write rights as well, whatever this user's umask, or the first user to create a master would
// shut every other user of the group out of it. SQLite makes the companions of a database (its
// log, its index, its journal) with the database's own rights, so they follow.
[[nodiscard]] Outcome share_with_directory_group(const std::string& path);

}  // namespace rlz::files
