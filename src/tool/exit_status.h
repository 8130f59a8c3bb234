#pragma once

namespace rlz::tool {

// The exit statuses of rlz630-master, as the manual page lists them.
enum ExitStatus : int {
  kSuccess = 0,
  kFaultsFound = 1,     // check found faults, or import refused its input
  kUsageError = 2,      // unknown command or option, missing argument
  kMasterUnusable = 3,  // the master is missing, not ours, damaged, locked or in use
  kFileError = 4,       // an input, output or backup file could not be read or written
};

}  // namespace rlz::tool
