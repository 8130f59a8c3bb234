#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lang/runtime.h"
#include "platform/lang/runtime_messages.h"
#include "procedures/controls.h"
#include "procedures/program.h"
#include "shell/entry_point.h"
#include "shell/rlz630_form.h"
#include "support/fake_forms_runtime.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "support/test_server.h"

namespace rlz::testing {

// The whole program in a scratch directory with a DATA directory, driven through its entry point
// by the in-memory window. Whatever a test does, the program reports no run-time message: the
// paths an operator takes every day (a code not stored, either end of the master, codes that bulk
// creation finds already there) are quiet ones. A test that expects a message listens itself.
//
// CTest runs these tests twice: with the master in DATA on the local record manager, and with
// the workstation's settings selecting the server, the master in a schema of the test's own.
class ProgramFixture : public ::testing::Test {
 protected:
  ProgramFixture() {
    std::filesystem::create_directory("DATA");
    if (masters_on_server()) {
      server = std::make_unique<ServerSchema>();
      runtime.start(lang::RuntimeSettings{lang::RecordManager::kServer, {}});
    }
  }

  void SetUp() override {
    if (server && !server->available()) GTEST_SKIP() << "the test cluster is not there";
  }

  void TearDown() override { EXPECT_THAT(unexpected_messages, ::testing::IsEmpty()); }

  // The operator types a code, and with look_up() also presses Return.
  void type_code(std::int64_t code) {
    window.type_number(procedures::kSlotGZeikbn, code * forms::NumericValue::kScale);
  }
  void look_up(std::int64_t code) {
    type_code(code);
    window.press_return(procedures::kSlotGZeikbn);
  }

  // The code field's value as a whole number, or -1 when the field is blank.
  [[nodiscard]] std::int64_t shown_code() const {
    const auto value = window.number(procedures::kSlotGZeikbn);
    return value ? *value->to_scaled() / forms::NumericValue::kScale : -1;
  }

  ScratchDirectory scratch;
  std::unique_ptr<ServerSchema> server;
  std::vector<std::string> unexpected_messages;
  lang::ScopedMessageListener message_listener{
      [this](std::string_view message) { unexpected_messages.emplace_back(message); }};
  lang::Runtime runtime;
  FakeFormsRuntime window{shell::rlz630_application(), &RLZ630};
  procedures::Program program{runtime, window};
  shell::ProgramBinding binding{program};
};

}  // namespace rlz::testing
