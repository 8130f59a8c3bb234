#include "support/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace rlz::testing {
namespace {

void send_byte(int fd) {
  const char byte = 1;
  if (::write(fd, &byte, 1) != 1) ADD_FAILURE() << "the other side is gone";
}

void close_end(int& fd) {
  ::close(fd);
  fd = -1;
}

bool receive_byte(int fd) {
  char byte = 0;
  return ::read(fd, &byte, 1) == 1;
}

}  // namespace

ChildProcess::ChildProcess(const std::function<void(ChildProcess&)>& body) {
  if (::pipe(to_parent_) != 0 || ::pipe(to_child_) != 0) {
    ADD_FAILURE() << "no pipes";
    return;
  }
  // A child that has died must show as an error on the pipe, not end the test process.
  ::signal(SIGPIPE, SIG_IGN);
  pid_ = ::fork();
  if (pid_ == 0) {
    close_end(to_parent_[0]);
    close_end(to_child_[1]);
    // The child leaves without running the parent's destructors or test reporting.
    body(*this);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  // Each side keeps only its own ends, so that either sees the other's exit as end of file.
  close_end(to_parent_[1]);
  close_end(to_child_[0]);
  if (pid_ < 0) ADD_FAILURE() << "fork failed";
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (const int fd : {to_parent_[0], to_parent_[1], to_child_[0], to_child_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void ChildProcess::reached() { send_byte(to_parent_[1]); }

void ChildProcess::wait_for_go() {
  if (!receive_byte(to_child_[0])) std::_Exit(91);
}

void ChildProcess::wait_until_reached() {
  ASSERT_TRUE(receive_byte(to_parent_[0])) << "the child ended before it got there";
}

void ChildProcess::go() { send_byte(to_child_[1]); }

int ChildProcess::kill_hard() {
  ::kill(pid_, SIGKILL);
  return wait_for_exit();
}

int ChildProcess::wait_for_exit() {
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::size_t ChildProcess::count_reached() {
  std::size_t count = 0;
  while (receive_byte(to_parent_[0])) ++count;
  return count;
}

}  // namespace rlz::testing
