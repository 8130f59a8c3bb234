#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rlz::testing {

// What one run of the real rlz630-master came to.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs rlz630-master in the current directory with `arguments`, `input` on its standard input;
// on the master of this run's record manager.
ToolRun run_tool(const std::vector<std::string>& arguments, const std::string& input = {});

void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace rlz::testing
