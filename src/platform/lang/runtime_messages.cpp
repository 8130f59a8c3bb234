/*
 * Words each run-time message and delivers it in a fixed order: standard error, message log,
 * listener. The wording, the listener and the two remembered failures are process-wide and are
 * built at first use, so a message reported during static initialisation finds them ready. Nothing
 * here locks them.
 */
#include "platform/lang/runtime_messages.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/lang/message_log.h"
#include "platform/lang/process_hygiene.h"

namespace rlz::lang {
namespace {

MessageWording& current_wording() {
  static MessageWording wording;
  return wording;
}

MessageListener& current_listener() {
  static MessageListener listener;
  return listener;
}

std::optional<RuntimeMessage>& open_failure() {
  static std::optional<RuntimeMessage> failure;
  return failure;
}

std::optional<RuntimeMessage>& file_failure() {
  static std::optional<RuntimeMessage> failure;
  return failure;
}

// The operator's words, then the technical line: each line of them as one line of `prefix`.
std::string lines_of(const RuntimeMessage& message, std::string_view prefix,
                     std::string_view separator) {
  std::string words;
  if (const auto& wording = current_wording()) words = wording(message);
  std::string text(prefix);
  // Words "A\nB" with technical line "T" become "A | B | T" in the log, while standard error gets
  // three lines that each carry the prefix.
  for (const char c : words) {
    if (c == '\n') {
      text += separator;
    } else {
      text += c;
    }
  }
  // Without wording the text is just the prefix and the technical line.
  if (!words.empty()) text += separator;
  return text + message.technical();
}

}  // namespace

std::string RuntimeMessage::technical() const {
  if (kind == MessageKind::kProgramError) return detail;
  std::string line = "file error: " + operation + " ";
  line += file.empty() ? std::string("(file not open)") : file;
  line += " status ";
  // Two digits in every case for a non-negative status: 5 gives "05", 35 gives "35".
  line += static_cast<char>('0' + status / 10 % 10);
  line += static_cast<char>('0' + status % 10);
  if (!detail.empty()) line += ": " + detail;
  return line;
}

void report_runtime_message(const RuntimeMessage& message) {
  constexpr std::string_view kPrefix = "RLZ630: ";
  write_without_waiting(STDERR_FILENO, lines_of(message, kPrefix, "\nRLZ630: ") + "\n");
  append_to_message_log(lines_of(message, {}, " | "));
  // The listener comes last, so the written copies are already made if it throws.
  if (const auto& listener = current_listener()) listener(message);
}

void report_runtime_message(std::string_view text) {
  RuntimeMessage message;
  // The kind keeps its default, a program error, so technical() gives back this text alone.
  message.detail = text;
  report_runtime_message(message);
}

ScopedMessageWording::ScopedMessageWording(MessageWording wording)
    : ScopedHook(current_wording(), std::move(wording)) {}

ScopedMessageListener::ScopedMessageListener(MessageListener listener)
    : ScopedHook(current_listener(), std::move(listener)) {}

// The listener is copied into the wrapper, so the caller's object may go away. The text it
// receives lives only for the call and must be copied to be kept.
ScopedMessageListener::ScopedMessageListener(
    const std::function<void(std::string_view technical)>& listener)
    : ScopedMessageListener(
          [listener](const RuntimeMessage& message) { listener(message.technical()); }) {}

void remember_open_failure(RuntimeMessage failure) { open_failure() = std::move(failure); }

void forget_open_failure() { open_failure().reset(); }

// The reference is to the shared slot itself: a later remember or forget changes what the holder
// sees.
const std::optional<RuntimeMessage>& standing_open_failure() { return open_failure(); }

void remember_file_failure(RuntimeMessage failure) { file_failure() = std::move(failure); }

// Nothing clears this slot after a success; a failure stands until the next one replaces it.
const std::optional<RuntimeMessage>& last_file_failure() { return file_failure(); }

void end_run(std::string_view message) {
  report_runtime_message(message);
  // Nothing half-done may reach the files: leaving without destructors lets every open
  // transaction roll back, so the event that failed leaves no trace.
  std::_Exit(EXIT_FAILURE);
}

}  // namespace rlz::lang
