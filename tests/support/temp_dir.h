#pragma once

#include <string>
#include <string_view>

namespace rlz::testing {

// A scratch directory of its own, removed with everything in it afterwards, also what a test
// took the write permission from.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string file(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace rlz::testing
