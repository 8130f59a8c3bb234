#pragma once

#include <array>
#include <cstdint>

#include "data/fget_prc.h"
#include "data/zr_record.h"
#include "platform/forms/forms_runtime.h"
#include "platform/lang/activation.h"
#include "platform/lang/decimal_field.h"
#include "platform/lang/runtime.h"
#include "procedures/handle_table.h"

namespace rlz::procedures {

// All program-level storage of RLZ630, alive for the whole process, and the two platforms it
// works through. Procedures are free functions over it. The process has one; each test its own.
struct Program {
  Program(lang::Runtime& runtime, forms::FormsRuntime& forms) : runtime(runtime), forms(forms) {}
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Puts the program's files in the runtime's care: commit at each event's end, close at stop.
  void register_files();

  // The handle registered for a slot of the form's table.
  [[nodiscard]] forms::ControlHandle handle(std::size_t slot) const {
    return handle_table.get(slot);
  }
  // Whether the last operation on the master left status 00.
  [[nodiscard]] bool master_status_ok() const { return lang::value_of(master.zr_status) == 0; }
  // The active marks of the event being handled.
  [[nodiscard]] lang::ActivationMarks& marks() const { return *event_marks; }

  lang::Runtime& runtime;
  forms::FormsRuntime& forms;

  bool initialised = false;
  HandleTable handle_table;

  data::TaxRateMaster master;
  std::array<char, 4> zr_fid{' ', ' ', ' ', ' '};
  std::array<char, 64> zr_fname{};
  data::DataFileLocator locator;

  lang::ActivationMarks* event_marks = nullptr;
};

}  // namespace rlz::procedures
