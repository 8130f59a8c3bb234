#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/lang/runtime_messages.h"

namespace rlz::lang {

// How long one round trip to a master's server may take: past it the work is given up. The
// runtime settings give it when the runtime starts.
[[nodiscard]] std::chrono::milliseconds server_round_trip_bound();
void set_server_round_trip_bound(std::chrono::milliseconds bound);

// What a wait for the server that outlasts a glance is to whoever shows the program: it began,
// it goes on (called every few tenths of a second) and it ended. The window keeps drawing and
// takes no input meanwhile; a process without a window has none.
enum class WaitPhase : std::uint8_t { kBegins, kGoesOn, kEnds };
using WaitingHook = std::function<void(WaitPhase phase)>;

class ScopedWaitingHook : ScopedHook<WaitingHook> {
 public:
  explicit ScopedWaitingHook(WaitingHook hook);
};

// One wait, from its first pause to its end: tells the hook that it began, goes on and ended.
class NoticedWait {
 public:
  NoticedWait() = default;
  ~NoticedWait();
  NoticedWait(const NoticedWait&) = delete;
  NoticedWait& operator=(const NoticedWait&) = delete;

  // Called after each pause of the wait.
  void goes_on();

 private:
  bool noticed_ = false;
};

}  // namespace rlz::lang
