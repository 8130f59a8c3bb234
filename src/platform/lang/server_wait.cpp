/*
 * Keeps the process-wide bound on a server round trip and tells the installed hook about long
 * waits. The bound is atomic, but the hook is not guarded.
 */
#include "platform/lang/server_wait.h"

#include <atomic>
#include <utility>

namespace rlz::lang {
namespace {

constexpr std::chrono::milliseconds kDefaultBound = std::chrono::seconds(10);

std::atomic<std::chrono::milliseconds::rep>& bound() {
  static std::atomic<std::chrono::milliseconds::rep> milliseconds = kDefaultBound.count();
  return milliseconds;
}

WaitingHook& current_hook() {
  static WaitingHook hook;
  return hook;
}

void tell(WaitPhase phase) {
  if (current_hook()) current_hook()(phase);
}

}  // namespace

std::chrono::milliseconds server_round_trip_bound() { return std::chrono::milliseconds(bound()); }

void set_server_round_trip_bound(std::chrono::milliseconds milliseconds) {
  bound() = milliseconds.count();
}

ScopedWaitingHook::ScopedWaitingHook(WaitingHook hook)
    : ScopedHook(current_hook(), std::move(hook)) {}

NoticedWait::~NoticedWait() {
  // A wait that never paused tells nothing. The hook must not throw here, since an exception
  // leaving a destructor ends the process.
  if (noticed_) tell(WaitPhase::kEnds);
}

void NoticedWait::goes_on() {
  // The exchange yields the old flag: false at the first pause, so it begins, and true after that.
  tell(std::exchange(noticed_, true) ? WaitPhase::kGoesOn : WaitPhase::kBegins);
}

}  // namespace rlz::lang
