/*
 * Follows the master file from the opening of the form to its closing. Tests that need a certain
 * state of the file set it up before open_form, which creates a missing master, opens a good one,
 * or closes the form when it can do neither. Results are read from both sides: the calls and state
 * of the fake window, and the file on disk.
 */
#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "support/program_fixture.h"

namespace rlz::testing {
namespace {

using ::testing::ElementsAre;
using namespace procedures;

class Opening : public ProgramFixture {};

TEST_F(Opening, AMissingMasterIsCreatedEmptyAndTheWindowStaysOpen) {
  window.open_form();
  EXPECT_FALSE(window.closed());
  EXPECT_EQ(window.focus(), kSlotGZeikbn);
  EXPECT_TRUE(std::filesystem::exists(kMasterPath));
  EXPECT_TRUE(read_master(kMasterPath).empty());
  look_up(102);
  EXPECT_EQ(shown_code(), 102);
  EXPECT_EQ(window.text(kSlotGZeinam), "");
  EXPECT_FALSE(window.number(kSlotGZeiritu));
}

TEST_F(Opening, AnExistingMasterIsOpenedAsItIs) {
  write_master(kMasterPath, {master_record("0102", "NAME", "00500", "S")});
  window.open_form();
  EXPECT_FALSE(window.closed());
  EXPECT_EQ(read_master(kMasterPath).size(), 1U);
}

TEST_F(Opening, AMasterThatCannotBeCreatedClosesTheForm) {
  // This removes a directory only while it is empty, so it has to come before anything is written
  // there.
  std::filesystem::remove("DATA");  // nowhere to create it
  EXPECT_EQ(window.open_form(), 2) << "the result of CloseMyself";
  EXPECT_TRUE(window.closed());
  EXPECT_THAT(window.calls(), ElementsAre("SetFocus G-ZEIKBN", "CloseMyself RLZ630"));
}

struct UnusableMaster {
  const char* what;
  void (*make)();
};

TEST_F(Opening, AMasterThatCannotBeOpenedClosesTheFormAndIsLeftAsItWas) {
  const UnusableMaster cases[] = {
      {"empty file", [] { std::ofstream{kMasterPath}; }},
      {"random bytes", [] { std::ofstream(kMasterPath) << std::string(3000, '\x5A') << "garbage"; }},
      {"directory", [] { std::filesystem::create_directory(kMasterPath); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case keeps one case's file from being found by the next.
    ScratchDirectory scratch_for_case;
    std::filesystem::create_directory("DATA");
    c.make();
    const bool directory = std::filesystem::is_directory(kMasterPath);
    // A directory has no bytes to compare, so for it only the kind is checked afterwards.
    const std::string before = directory ? "" : file_bytes(kMasterPath);

    // Each case needs its own window, since the one before has closed and holds its calls. The
    // program is built on the runtime and window, and the binding on the program, so they are
    // declared in this order and destroyed in reverse, before the scratch directory.
    lang::Runtime case_runtime;
    FakeFormsRuntime case_window{shell::rlz630_application(), &RLZ630};
    procedures::Program case_program{case_runtime, case_window};
    shell::ProgramBinding case_binding{case_program};
    case_window.open_form();

    EXPECT_TRUE(case_window.closed());
    EXPECT_THAT(case_window.calls(), ElementsAre("SetFocus G-ZEIKBN", "CloseMyself RLZ630"));
    EXPECT_EQ(std::filesystem::is_directory(kMasterPath), directory);
    if (!directory) {
      EXPECT_EQ(file_bytes(kMasterPath), before);
    }
  }
}

TEST_F(Opening, TheStartMessageChangesNothing) {
  window.open_form();
  window.clear_calls();
  EXPECT_EQ(window.deliver(0, 0, forms::kMessageFormStart, 0), 0);
  EXPECT_TRUE(window.calls().empty());
}

TEST_F(Opening, TheEndButtonClosesTheMasterAndThenTheForm) {
  window.open_form();
  type_code(102);
  window.type_text(kSlotGZeinam, "NAME");
  window.click(kSlotBUpd);
  window.clear_calls();
  // Starts as true, so the test fails if the watcher never runs.
  bool master_open_as_the_form_closes = true;
  // Looks at the file during the call itself; checking after the click could not tell which closed
  // first.
  window.watch_calls([&](const std::string&) {
    master_open_as_the_form_closes = program.master.zr_f.is_open();
  });
  EXPECT_EQ(window.click(kSlotBEnd), 1) << "the result of CloseMyself";
  EXPECT_FALSE(master_open_as_the_form_closes) << "the master is closed before the form";
  EXPECT_THAT(window.calls(), ElementsAre("CloseMyself RLZ630"));
  EXPECT_TRUE(window.closed());
  EXPECT_FALSE(program.master.zr_f.is_open());
  EXPECT_EQ(read_master(kMasterPath).count("0102"), 1U);
}

TEST_F(Opening, AMasterLeftOpenIsClosedWhenTheRuntimeStops) {
  window.open_form();
  // Without this, the last check would also pass on a master that was never opened.
  ASSERT_TRUE(program.master.zr_f.is_open());
  runtime.stop();  // the window was closed by its title bar: no procedure ran
  EXPECT_FALSE(program.master.zr_f.is_open());
}

}  // namespace
}  // namespace rlz::testing
