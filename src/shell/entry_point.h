#pragma once

#include <cstdint>

#include "procedures/program.h"

namespace rlz::shell {

// Handles one message of the form for `program`: the first call of the process sets the program
// up, then the message is dispatched, and the files' commit boundary is passed before returning.
std::int32_t handle_message(procedures::Program& program, std::int32_t handle, std::int32_t slot,
                            std::int32_t message, std::int32_t event);

// Makes `program` the one that the exported entry point RLZ630 serves, for the binding's lifetime.
class ProgramBinding {
 public:
  explicit ProgramBinding(procedures::Program& program);
  ~ProgramBinding();
  ProgramBinding(const ProgramBinding&) = delete;
  ProgramBinding& operator=(const ProgramBinding&) = delete;

 private:
  procedures::Program* previous_;
};

}  // namespace rlz::shell

// The entry point that the forms runtime calls once per message, arguments by reference: control
// handle, slot number, message code, event code.
extern "C" std::int32_t RLZ630(std::int32_t* handle, std::int32_t* slot, std::int32_t* message,
                               std::int32_t* event);
