#include "platform/lang/runtime_messages.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace rlz::lang {
namespace {

MessageListener& current_listener() {
  static MessageListener listener;
  return listener;
}

}  // namespace

void report_runtime_message(std::string_view message) {
  std::fprintf(stderr, "RLZ630: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  if (const auto& listener = current_listener()) listener(message);
}

ScopedMessageListener::ScopedMessageListener(MessageListener listener)
    : previous_(std::exchange(current_listener(), std::move(listener))) {}

ScopedMessageListener::~ScopedMessageListener() { current_listener() = std::move(previous_); }

void end_run(std::string_view message) {
  report_runtime_message(message);
  // Nothing half-done may reach the files: leaving without destructors lets every open
  // transaction roll back, so the event that failed leaves no trace.
  std::_Exit(EXIT_FAILURE);
}

}  // namespace rlz::lang
