#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "platform/lang/runtime.h"
#include "procedures/controls.h"
#include "procedures/program.h"
#include "shell/entry_point.h"
#include "shell/rlz630_form.h"
#include "support/fake_forms_runtime.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"

namespace rlz::testing {

// The whole program in a scratch directory with a DATA directory, driven through its entry point
// by the in-memory window.
class ProgramFixture : public ::testing::Test {
 protected:
  ProgramFixture() { std::filesystem::create_directory("DATA"); }

  // The operator types a code and presses Return.
  void look_up(std::int64_t code) {
    window.type_number(procedures::kSlotGZeikbn, code * forms::NumericValue::kScale);
    window.press_return(procedures::kSlotGZeikbn);
  }

  // The code field's value as a whole number, or -1 when the field is blank.
  [[nodiscard]] std::int64_t shown_code() const {
    const auto value = window.number(procedures::kSlotGZeikbn);
    return value ? *value->to_scaled() / forms::NumericValue::kScale : -1;
  }

  ScratchDirectory scratch;
  lang::Runtime runtime;
  FakeFormsRuntime window{shell::rlz630_application(), &RLZ630};
  procedures::Program program{runtime, window};
  shell::ProgramBinding binding{program};
};

}  // namespace rlz::testing
