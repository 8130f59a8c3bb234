#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/lang/runtime_messages.h"

namespace rlz::testing {

// The run-time messages that the default failure handling reports while the log lives.
class MessageLog {
 public:
  MessageLog() : listener_([this](std::string_view message) { messages_.emplace_back(message); }) {}

  // The messages reported since the last take.
  std::vector<std::string> take() { return std::exchange(messages_, {}); }

 private:
  std::vector<std::string> messages_;
  lang::ScopedMessageListener listener_;
};

}  // namespace rlz::testing
