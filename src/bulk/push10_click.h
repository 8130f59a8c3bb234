#pragma once

#include <cstdint>

#include "procedures/program.h"

namespace rlz::bulk {

// PUSH10-CLICK: writes the 300 standard tax categories 1111 to 2995, skipping codes the master
// already holds. Answers the result of its last PicSetNumeric.
std::int32_t push10_click(procedures::Program& program);

}  // namespace rlz::bulk
