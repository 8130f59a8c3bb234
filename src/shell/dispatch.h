#pragma once

#include <cstdint>

#include "procedures/program.h"

namespace rlz::shell {

// Routes one message to the procedure that handles it and answers that procedure's result; a
// message or event that nothing handles answers 0.
std::int32_t dispatch(procedures::Program& program, std::int32_t handle, std::int32_t slot,
                      std::int32_t message, std::int32_t event);

}  // namespace rlz::shell
