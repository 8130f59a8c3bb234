#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace rlz::tool {

// A progress bar on standard error for work that takes longer than a second. It shows only when
// standard error is a terminal, so a pipe or a log file never gets it.
class Progress {
 public:
  Progress(std::string label, std::size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void advance(std::size_t done);

 private:
  void draw(std::size_t done);

  std::string label_;
  std::size_t total_;
  bool terminal_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_drawn_;
};

}  // namespace rlz::tool
