#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/lang/runtime.h"
#include "procedures/program.h"
#include "shell/entry_point.h"
#include "shell/rlz630_form.h"
#include "support/child_process.h"
#include "support/fake_forms_runtime.h"

namespace rlz::testing {

// A category as the operator types it: name and symbol in single-byte characters, the rate in
// hundredths of a percent.
struct Category {
  std::string name;
  std::string symbol;
  std::int64_t rate_hundredths = 0;

  bool operator==(const Category&) const = default;
};

// The four-digit key of a code.
std::string code_text(int code);
// The 50-byte record that storing `category` under `code` gives (reserved bytes zero).
std::string record_of(int code, const Category& category);

// The whole program with an in-memory window, as one process runs it on the master under DATA
// of the current directory. Each action is what the operator does before one click or Return,
// then that click or Return: exactly one call of the entry point.
class ProgramWindow {
 public:
  // With the masters of this test run on the server, as a workstation whose settings select it.
  ProgramWindow();

  // Opens the form; false when the window closed itself at once.
  bool open();
  // In a child process: opens the form, tells the parent, and waits for its word to begin;
  // false, telling nobody, when the window closed itself at once.
  bool open_and_wait_for_go(ChildProcess& self);

  void look_up(int code);
  void store(int code, const Category& category);
  void remove(int code);
  void step(int code, bool forward);
  void create_standard_categories();
  void end();

  // The code field's value, nothing when it is blank.
  [[nodiscard]] std::optional<int> shown_code() const;
  // The name, symbol and rate fields (a blank rate shows as -1).
  [[nodiscard]] Category shown_category() const;
  [[nodiscard]] const FakeFormsRuntime& window() const { return window_; }

 private:
  void type_code(int code);

  lang::Runtime runtime_;
  FakeFormsRuntime window_{shell::rlz630_application(), &RLZ630};
  procedures::Program program_{runtime_, window_};
  shell::ProgramBinding binding_{program_};
};

}  // namespace rlz::testing
