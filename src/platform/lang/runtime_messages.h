#pragma once

#include <functional>
#include <string_view>

namespace rlz::lang {

// Every run-time message of the process goes through here: it is always written to standard error,
// and also handed to the listener installed by whoever shows messages to the operator (the window).
using MessageListener = std::function<void(std::string_view message)>;

void report_runtime_message(std::string_view message);

// Installs a listener for as long as it lives and puts the previous one back afterwards.
class ScopedMessageListener {
 public:
  explicit ScopedMessageListener(MessageListener listener);
  ~ScopedMessageListener();
  ScopedMessageListener(const ScopedMessageListener&) = delete;
  ScopedMessageListener& operator=(const ScopedMessageListener&) = delete;

 private:
  MessageListener previous_;
};

// Reports a run-time error that the program cannot continue after, and ends the process.
[[noreturn]] void end_run(std::string_view message);

}  // namespace rlz::lang
