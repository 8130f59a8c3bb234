// Where run-time messages go besides the window: standard error, which may be closed, full or
// without a reader, and the operator's log; neither may stop or hold up the program.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/lang/message_log.h"
#include "platform/lang/process_hygiene.h"
#include "platform/lang/runtime_messages.h"
#include "support/temp_dir.h"

namespace rlz::lang {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Sets (or, with nullopt, removes) an environment variable for the object's lifetime.
class ScopedVariable {
 public:
  // The old value is copied before the change, because setenv() may invalidate the pointer from
  // getenv(). Only the pointer to the name is kept, so the name must outlive the object.
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  // An empty previous_ means the variable did not exist, so it is removed again and not set to an
  // empty string.
  ~ScopedVariable() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// nullopt stands for a variable that is not set, "" for one that is set but empty.
struct LogPathCase {
  const char* situation;
  std::optional<std::string> state_home;
  std::optional<std::string> home;
  const char* expected;
};

TEST(MessageLog, LiesInTheUsersStateDirectory) {
  const LogPathCase cases[] = {
      {"state home set", "/var/state", "/home/clerk", "/var/state/rlz630/messages.log"},
      {"state home not set", std::nullopt, "/home/clerk",
       "/home/clerk/.local/state/rlz630/messages.log"},
      {"state home relative, so not valid", "state", "/home/clerk",
       "/home/clerk/.local/state/rlz630/messages.log"},
      {"state home empty", "", "/home/clerk", "/home/clerk/.local/state/rlz630/messages.log"},
      {"neither set", std::nullopt, std::nullopt, ""},
  };
  for (const LogPathCase& c : cases) {
    SCOPED_TRACE(c.situation);
    // Both variables are set or removed in every case, so the environment the test was started in
    // cannot influence the path.
    const ScopedVariable state("XDG_STATE_HOME", c.state_home);
    const ScopedVariable home("HOME", c.home);
    EXPECT_EQ(message_log_path(), c.expected);
  }
}

// A file that cannot be opened gives no lines, so a missing log fails the caller's comparison and
// raises no exception here.
std::vector<std::string> lines_of(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

RuntimeMessage disk_full() {
  return {MessageKind::kFileFailure, "WRITE", "DATA/S0000ZR.DAT", 30, FailureCause::kByStatus,
          "database or disk is full"};
}

// The order of the members matters. The scratch directory must exist before the variable takes its
// path, and the vector before the listener that appends to it. Destruction runs in reverse, so the
// listener is gone before the vector.
class MessageOutput : public ::testing::Test {
 protected:
  testing::TempDir scratch_;
  const ScopedVariable state_home_{"XDG_STATE_HOME", scratch_.path() + "/state"};
  std::vector<std::string> shown_;
  const ScopedMessageListener listener_{
      [this](std::string_view technical) { shown_.emplace_back(technical); }};
};

TEST_F(MessageOutput, EveryMessageGoesToTheLogWithDateTimeWordsAndDetail) {
  // The line break in the first wording must come out as " | " in the log, which keeps each
  // message on one line.
  const ScopedMessageWording wording([](const RuntimeMessage& message) {
    return message.kind == MessageKind::kFileFailure ? "could not store\ntry again" : "internal";
  });
  report_runtime_message(disk_full());
  report_runtime_message("recursive call of active procedure B-UPD-CLICK");

  // MatchesRegex compares the whole line, so the time, the zone offset and the process number in
  // brackets must all be there. Brackets and bars are escaped to be taken literally.
  const std::string stamp =
      "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4} \\[" +
      std::to_string(getpid()) + "\\] ";
  EXPECT_THAT(
      lines_of(scratch_.path() + "/state/rlz630/messages.log"),
      ElementsAre(
          MatchesRegex(stamp + "could not store \\| try again \\| file error: WRITE "
                               "DATA/S0000ZR.DAT status 30: database or disk is full"),
          MatchesRegex(stamp + "internal \\| recursive call of active procedure B-UPD-CLICK")));
}

TEST_F(MessageOutput, ALogThatCannotBeWrittenStopsNothing) {
  struct Case {
    const char* situation;
    void (*prepare)(const std::string& state);
  };
  // Opening a FIFO for writing normally blocks until a reader comes, so a log opened the plain way
  // would hang in the first case. In the second, no directory can be made below a regular file.
  const Case cases[] = {
      {"a FIFO without a reader under the log's name",
       [](const std::string& state) {
         std::filesystem::create_directories(state + "/rlz630");
         // ASSERT leaves only this lambda, so the loop below still goes on to report the message.
         ASSERT_EQ(mkfifo((state + "/rlz630/messages.log").c_str(), 0600), 0);
       }},
      {"a file where its directory should be",
       [](const std::string& state) { std::ofstream(state) << "not a directory"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    // Clears what the previous case left; the second case could not create a file where the first
    // one's directory stands.
    std::filesystem::remove_all(scratch_.path() + "/state");
    c.prepare(scratch_.path() + "/state");
    shown_.clear();
    report_runtime_message(disk_full());
    EXPECT_EQ(shown_.size(), 1u) << "the message still reaches the window";
  }
}

// Standard error replaced by another descriptor for the object's lifetime.
class ScopedStandardError {
 public:
  // The duplicate is made first, because dup2() closes the old standard error when it takes over
  // its number. The replacement descriptor stays with the caller.
  explicit ScopedStandardError(int replacement) : saved_(dup(STDERR_FILENO)) {
    dup2(replacement, STDERR_FILENO);
  }
  ~ScopedStandardError() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  ScopedStandardError(const ScopedStandardError&) = delete;
  ScopedStandardError& operator=(const ScopedStandardError&) = delete;

 private:
  int saved_;
};

TEST_F(MessageOutput, StandardErrorThatIsFullOrHasNoReaderNeitherHoldsNorEndsTheProgram) {
  // SIGPIPE keeps its default here: a write into the pipe without a reader would end the test.
  for (const bool reader_left : {false, true}) {
    SCOPED_TRACE(reader_left ? "no reader" : "a reader that reads nothing");
    int pipe_ends[2];
    // Non-blocking at first, so that filling the pipe ends with an error from write() and does not
    // hang the test.
    ASSERT_EQ(pipe2(pipe_ends, O_NONBLOCK), 0);
    if (reader_left) {
      close(pipe_ends[0]);
    } else {
      const std::string block(4096, 'x');
      // Writes until the pipe takes no more; one of 64 KiB holds 16 such blocks.
      while (write(pipe_ends[1], block.data(), block.size()) > 0) {
      }
    }
    // Blocking mode is restored so that a plain write() to the full pipe would wait for ever. The
    // code under test has to avoid that by itself.
    fcntl(pipe_ends[1], F_SETFL, 0);  // as a shell hands a pipe over: blocking
    {
      const ScopedStandardError redirected(pipe_ends[1]);
      // False reports that the line did not go out, both for the full pipe and for the one without
      // a reader.
      EXPECT_FALSE(write_without_waiting(STDERR_FILENO, "a line\n"));
      shown_.clear();
      report_runtime_message(disk_full());
      EXPECT_EQ(shown_.size(), 1u);
    }
    close(pipe_ends[1]);
    if (!reader_left) close(pipe_ends[0]);
  }
  // One reported message for each of the two rounds gives two lines. The text written directly to
  // standard error does not pass through the log.
  EXPECT_EQ(lines_of(scratch_.path() + "/state/rlz630/messages.log").size(), 2u)
      << "the log has what standard error could not take";
}

TEST(ProcessHygiene, ClosedStandardDescriptorsAreOpenedOnDevNullAndBrokenPipesIgnored) {
  // Done in a child process, since closing standard descriptors and ignoring SIGPIPE would affect
  // the tests that follow.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    close(STDIN_FILENO);
    close(STDERR_FILENO);
    // Standard output stays open, and its target is noted to show that an open descriptor is left
    // alone.
    const std::string before = std::filesystem::read_symlink("/proc/self/fd/1");
    secure_standard_descriptors();
    int failures = 0;
    // Each failed check adds 1, so the exit status is the number of failures, from 0 to 5.
    failures += std::filesystem::read_symlink("/proc/self/fd/0") != "/dev/null";
    failures += std::filesystem::read_symlink("/proc/self/fd/1") != before;
    failures += std::filesystem::read_symlink("/proc/self/fd/2") != "/dev/null";
    failures += (fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) != O_RDONLY;
    struct sigaction pipe_action {};
    sigaction(SIGPIPE, nullptr, &pipe_action);
    failures += pipe_action.sa_handler != SIG_IGN;
    // _exit() leaves without running the exit handlers or flushing the buffers the child inherited
    // from the test program.
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Guards the next check: the exit status means something only if the child ended by itself and
  // not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "checks that failed in the child";
}

}  // namespace
}  // namespace rlz::lang
