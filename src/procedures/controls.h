#pragma once

#include <cstddef>

namespace rlz::procedures {

// Slots of the handle table, numbered as the form defines its controls.
inline constexpr std::size_t kSlotForm = 0;
inline constexpr std::size_t kSlotGZeikbn = 1;
inline constexpr std::size_t kSlotGZeinam = 2;
inline constexpr std::size_t kSlotGZeinams = 3;
inline constexpr std::size_t kSlotGZeiritu = 4;
inline constexpr std::size_t kSlotBUpd = 5;
inline constexpr std::size_t kSlotBBack = 10;
inline constexpr std::size_t kSlotBNext = 11;
inline constexpr std::size_t kSlotBEnd = 12;
inline constexpr std::size_t kSlotBDel = 13;
inline constexpr std::size_t kSlotPush10 = 15;

}  // namespace rlz::procedures
