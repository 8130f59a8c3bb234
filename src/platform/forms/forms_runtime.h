#pragma once

#include <cstdint>

#include "platform/forms/exchange_values.h"

namespace rlz::forms {

using ControlHandle = std::int32_t;

// The entry point that a forms runtime calls once per message: control handle, slot number,
// message code and event code, each by reference.
using EntryPoint = std::int32_t (*)(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*);

// Messages delivered to the entry point.
inline constexpr std::int32_t kMessageRegister = 1024;
inline constexpr std::int32_t kMessageControlEvent = 1025;
inline constexpr std::int32_t kMessageFormOpened = 1036;
inline constexpr std::int32_t kMessageFormStart = 1038;

// Event codes of kMessageControlEvent.
inline constexpr std::int32_t kEventClick = 1;
inline constexpr std::int32_t kEventPictureReturn = 7;
inline constexpr std::int32_t kEventEditReturn = 27;

// What the program asks of the window. Every call answers a result that the program passes on
// but never tests.
class FormsRuntime {
 public:
  virtual ~FormsRuntime() = default;

  virtual std::int32_t edit_set_text(ControlHandle control, const TextValue& text) = 0;
  virtual std::int32_t edit_get_text(ControlHandle control, TextValue& text) = 0;
  virtual std::int32_t pic_set_numeric(ControlHandle control, const NumericValue& value) = 0;
  virtual std::int32_t pic_get_numeric(ControlHandle control, NumericValue& value) = 0;
  virtual std::int32_t pic_set_alphanumeric(ControlHandle control, const TextValue& text) = 0;
  virtual std::int32_t set_focus(ControlHandle control) = 0;
  virtual std::int32_t close_myself(ControlHandle form) = 0;
};

}  // namespace rlz::forms
