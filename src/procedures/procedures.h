#pragma once

#include <cstdint>

#include "procedures/program.h"

namespace rlz::procedures {

// Each procedure answers the result of the last forms-runtime call or procedure it made, 0 when
// none.

// Opening and closing the form.
std::int32_t rlz630_opened(Program& program);
std::int32_t rlz630_start(Program& program);
std::int32_t b_end_click(Program& program);

// Display and key look-up.
std::int32_t clear_field(Program& program);
std::int32_t display_data(Program& program);
std::int32_t g_zeikbn_return(Program& program);

// Browsing in code order.
std::int32_t read_next(Program& program);
std::int32_t read_prev(Program& program);
std::int32_t b_next_click(Program& program);
std::int32_t b_back_click(Program& program);

// Entry, update and delete.
std::int32_t g_zeinam_return(Program& program);
std::int32_t g_zeinams_return(Program& program);
std::int32_t g_zeiritu_return(Program& program);
std::int32_t update_data(Program& program);
std::int32_t delete_data(Program& program);
std::int32_t b_upd_click(Program& program);
std::int32_t b_del_click(Program& program);

}  // namespace rlz::procedures
