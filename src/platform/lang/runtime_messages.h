#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rlz::lang {

enum class MessageKind : std::uint8_t {
  kFileFailure,   // a record-file operation failed: the operation, file, status and detail say how
  kProgramError,  // the program broke a rule of the language runtime: the detail says which
};

// What a file failure means for the operator when its status alone would mislead.
enum class FailureCause : std::uint8_t {
  kByStatus,             // the status says it
  kMasterReplaced,       // the file at the master's path is no longer the one the window has open
  kChangedSinceRead,     // another window changed the record after this one read it
  kServerUnreachable,    // the master's server could not be reached, or broke the work off
  kServerRefused,        // the server refused the login, the rights or the tables it holds
  kServerClientMissing,  // this machine lacks the library that talks to the master's server
  kOutcomeUnknown,       // the server was asked to store a change and gave no answer
};

// One run-time message as data: whoever shows it words it in the operator's language.
struct RuntimeMessage {
  MessageKind kind = MessageKind::kProgramError;
  std::string operation;  // "OPEN", "WRITE", ...
  std::string file;       // the path, empty when no file is open
  int status = 0;         // the two-digit file status
  FailureCause cause = FailureCause::kByStatus;
  std::string detail;  // the record manager's, the system's or the runtime's own words

  // One line for whoever needs the technical facts: operation, file, status and detail.
  [[nodiscard]] std::string technical() const;
};

// Words a message for the operator: what happened and what to do, one line each.
using MessageWording = std::function<std::string(const RuntimeMessage& message)>;
// Shows a message to the operator (the window).
using MessageListener = std::function<void(const RuntimeMessage& message)>;

// Every run-time message of the process goes through here: it is written to standard error and
// to the message log (in the installed wording, then its technical line), and handed to the
// listener. Neither a closed, full or broken standard error nor an unwritable log stops it.
void report_runtime_message(const RuntimeMessage& message);
// A program error described by `text`.
void report_runtime_message(std::string_view text);

// Installs a hook for as long as it lives and puts the previous one back afterwards.
template <typename Hook>
class ScopedHook {
 public:
  ScopedHook(Hook& slot, Hook hook)
      : slot_(slot), previous_(std::exchange(slot, std::move(hook))) {}
  ~ScopedHook() { slot_ = std::move(previous_); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

 private:
  Hook& slot_;
  Hook previous_;
};

class ScopedMessageWording : ScopedHook<MessageWording> {
 public:
  explicit ScopedMessageWording(MessageWording wording);
};

class ScopedMessageListener : ScopedHook<MessageListener> {
 public:
  explicit ScopedMessageListener(MessageListener listener);
  // A listener that wants the technical line only.
  explicit ScopedMessageListener(const std::function<void(std::string_view technical)>& listener);
};

// The failure of the last open that failed, kept until an open succeeds, also when the caller
// tested the status itself: a window that closes because its file cannot be opened says why.
void remember_open_failure(RuntimeMessage failure);
void forget_open_failure();
[[nodiscard]] const std::optional<RuntimeMessage>& standing_open_failure();

// The last file operation that failed for other than a status the program tests (an invalid key,
// the end of the file), also when the program tested it: a caller that words failures itself
// learns from it what the status alone does not say.
void remember_file_failure(RuntimeMessage failure);
[[nodiscard]] const std::optional<RuntimeMessage>& last_file_failure();

// Reports a run-time error that the program cannot continue after, and ends the process.
[[noreturn]] void end_run(std::string_view message);

}  // namespace rlz::lang
