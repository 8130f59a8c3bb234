/*
 * Turns one message into at most one procedure call. The message code selects opening, start,
 * registration or a control event, and a control event is looked up by its handle in a fixed route
 * table. That table holds slots, which the program's handle table translates to handles, so a
 * control has to be registered before its events can be routed.
 */
#include "shell/dispatch.h"

#include <array>

#include "bulk/push10_click.h"
#include "procedures/controls.h"
#include "procedures/procedures.h"

namespace rlz::shell {
namespace {

using procedures::Program;

struct EventRoute {
  // A slot and not a handle, because handles become known only at run time, while the table is a
  // compile-time constant.
  std::size_t slot;
  std::int32_t event;
  std::int32_t (*procedure)(Program&);
};

// In the order the handles are compared: the first slot holding the handle decides.
constexpr std::array kEventRoutes{
    EventRoute{procedures::kSlotBNext, forms::kEventClick, procedures::b_next_click},
    EventRoute{procedures::kSlotBBack, forms::kEventClick, procedures::b_back_click},
    EventRoute{procedures::kSlotBEnd, forms::kEventClick, procedures::b_end_click},
    EventRoute{procedures::kSlotGZeikbn, forms::kEventPictureReturn, procedures::g_zeikbn_return},
    EventRoute{procedures::kSlotGZeiritu, forms::kEventPictureReturn, procedures::g_zeiritu_return},
    EventRoute{procedures::kSlotBUpd, forms::kEventClick, procedures::b_upd_click},
    EventRoute{procedures::kSlotGZeinam, forms::kEventEditReturn, procedures::g_zeinam_return},
    EventRoute{procedures::kSlotGZeinams, forms::kEventEditReturn, procedures::g_zeinams_return},
    EventRoute{procedures::kSlotBDel, forms::kEventClick, procedures::b_del_click},
    EventRoute{procedures::kSlotPush10, forms::kEventClick, bulk::push10_click},
};

std::int32_t dispatch_control_event(Program& program, std::int32_t handle, std::int32_t event) {
  for (const EventRoute& route : kEventRoutes) {
    if (program.handle(route.slot) != handle) continue;
    // The first matching handle ends the search even if the event differs: an edit-return event
    // from B-NEXT answers 0 without trying the later routes.
    return route.event == event ? route.procedure(program) : 0;
  }
  return 0;
}

}  // namespace

std::int32_t dispatch(Program& program, std::int32_t handle, std::int32_t slot,
                      std::int32_t message, std::int32_t event) {
  switch (message) {
    case forms::kMessageControlEvent: return dispatch_control_event(program, handle, event);
    // The answer is 0 even when set refuses a slot outside 0 to 15.
    case forms::kMessageRegister: program.handle_table.set(slot, handle); return 0;
    case forms::kMessageFormOpened: return procedures::rlz630_opened(program);
    case forms::kMessageFormStart: return procedures::rlz630_start(program);
    default: return 0;
  }
}

}  // namespace rlz::shell
