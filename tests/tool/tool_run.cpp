/*
 * Runs the tool as a child process and hands back its exit status and what it wrote. The parent
 * puts the input in a file and forks; the child redirects its three standard streams, applies the
 * requested surroundings and executes the tool; the parent waits, reads the files and removes
 * them. The files have fixed names in the current directory, so runs there must follow one
 * another.
 */
#include "tool/tool_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <utility>

#include "support/master_file.h"
#include "support/test_server.h"

namespace rlz::testing {

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// caller forks or reads the file.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

namespace {

void set_up_surroundings(const ToolSurroundings& surroundings) {
  using Output = ToolSurroundings::Output;
  if (surroundings.output == Output::kFullDevice) ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
  if (surroundings.output == Output::kClosed) ::close(STDOUT_FILENO);
  for (const auto& [resource, bytes] : {std::pair{RLIMIT_FSIZE, surroundings.file_size_limit},
                                        std::pair{RLIMIT_AS, surroundings.address_space_limit}}) {
    // Zero is a real limit; only negative values leave the inherited one.
    if (bytes < 0) continue;
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    ::setrlimit(resource, &limit);
  }
  if (surroundings.user) {
    const auto [uid, gid] = *surroundings.user;
    // Groups go first, because after setuid the process no longer has the right to change them.
    if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
  }
}

}  // namespace

ToolRun run_tool(const std::vector<std::string>& arguments, const std::string& input,
                 const ToolSurroundings& surroundings) {
  // Through files rather than pipes: nothing to deadlock on, whatever the tool writes.
  const std::string in = ".tool-in", out = ".tool-out", err = ".tool-err";
  write_file(in, input);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in_fd = ::open(in.c_str(), O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in_fd, STDIN_FILENO);
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    // Comes after the redirections, so a full or closed output replaces .tool-out and run.out is
    // then empty. The files are also opened before any change of user, who needs no rights to
    // them.
    set_up_surroundings(surroundings);
    std::vector<char*> argv{const_cast<char*>(RLZ_TOOL_PATH)};
    // A master on the server is named as an office's settings would name it to the window.
    const std::string master = name_item_of(kMasterPath);
    if (masters_on_server()) {
      argv.push_back(const_cast<char*>("--master"));
      argv.push_back(const_cast<char*>(master.c_str()));
    }
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(RLZ_TOOL_PATH, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal gives -1; 126 means the user could not be changed and 127 that the
  // tool could not be started.
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, file_bytes(out), file_bytes(err)};
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace rlz::testing
