/*
 * Moves the process into a new temporary directory and, on destruction, back to where it was
 * before the member directory_ is removed.
 */
#include "support/scratch_directory.h"

#include <system_error>

namespace rlz::testing {

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory_.path());
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace rlz::testing
