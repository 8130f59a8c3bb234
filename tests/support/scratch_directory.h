#pragma once

#include <filesystem>

#include "support/temp_dir.h"

namespace rlz::testing {

// A fresh directory that is the current directory for the object's lifetime, then removed.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  [[nodiscard]] std::filesystem::path path() const { return directory_.path(); }

 private:
  std::filesystem::path previous_;
  TempDir directory_;
};

}  // namespace rlz::testing
