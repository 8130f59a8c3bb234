#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace rlz::testing {

// What one run of the real rlz630-master came to.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Where a run's standard output goes, how large a file it may write and how much memory it may
// take.
struct ToolSurroundings {
  enum class Output { kCaptured, kFullDevice, kClosed } output = Output::kCaptured;
  long file_size_limit = -1;     // bytes; none when negative
  long address_space_limit = -1;  // bytes; none when negative
  // The user and group the run has, when not the test's own (which must then be root).
  std::optional<std::pair<uid_t, gid_t>> user = std::nullopt;
};

// Runs rlz630-master in the current directory with `arguments`, `input` on its standard input;
// on the master of this run's record manager.
ToolRun run_tool(const std::vector<std::string>& arguments, const std::string& input = {},
                 const ToolSurroundings& surroundings = {});

void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace rlz::testing
