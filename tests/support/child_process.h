#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace rlz::testing {

// A forked child running `body` with its own connections to the files, and two pipes to pace
// it: the child says when it has reached a point, the parent says when it may go on.
class ChildProcess {
 public:
  // `body` gets this object to call reached() and wait_for_go() from the child's side.
  explicit ChildProcess(const std::function<void(ChildProcess&)>& body);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Child side.
  void reached();
  void wait_for_go();

  // Parent side.
  void wait_until_reached();
  void go();
  // Ends the child at once, wherever it is. Answers as wait_for_exit(): -1 when the kill ended
  // it, its exit code when it had already ended by itself.
  int kill_hard();
  // The child's exit code; -1 when it did not exit normally.
  int wait_for_exit();
  // Once the child has ended: how many times it reached a point that the parent did not wait for.
  std::size_t count_reached();

 private:
  pid_t pid_ = -1;
  int to_parent_[2] = {-1, -1};
  int to_child_[2] = {-1, -1};
};

}  // namespace rlz::testing
