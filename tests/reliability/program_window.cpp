/*
 * Drives the program through its form as an operator would: an action types the fields it needs
 * into the in-memory window, then makes one click or Return, and results are read back from the
 * same fields. Codes and rates pass as scaled integers, so typing multiplies and reading divides
 * by the same factors.
 */
#include "reliability/program_window.h"

#include <cstdio>

#include "procedures/controls.h"
#include "support/master_file.h"
#include "support/test_server.h"

namespace rlz::testing {
namespace {

using namespace procedures;

// One hundredth in scaled units: 1234 hundredths times this is the scaled form of 12.34.
constexpr std::int64_t kHundredth = forms::NumericValue::kScale / 100;

}  // namespace

std::string code_text(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", code);
  return text;
}

std::string record_of(int code, const Category& category) {
  char rate[8];
  // Padded with zeros, so 1234 gives 01234; beyond seven characters the buffer would cut the text.
  std::snprintf(rate, sizeof rate, "%05lld", static_cast<long long>(category.rate_hundredths));
  return master_record(code_text(code), category.name, rate, category.symbol);
}

ProgramWindow::ProgramWindow() {
  if (masters_on_server()) runtime_.start(lang::RuntimeSettings{lang::RecordManager::kServer, {}});
}

bool ProgramWindow::open() {
  window_.open_form();
  return !window_.closed();
}

bool ProgramWindow::open_and_wait_for_go(ChildProcess& self) {
  if (!open()) return false;
  self.reached();
  self.wait_for_go();
  return true;
}

void ProgramWindow::type_code(int code) {
  window_.type_number(kSlotGZeikbn, code * forms::NumericValue::kScale);
}

void ProgramWindow::look_up(int code) {
  type_code(code);
  window_.press_return(kSlotGZeikbn);
}

void ProgramWindow::store(int code, const Category& category) {
  type_code(code);
  window_.type_text(kSlotGZeinam, category.name);
  window_.type_text(kSlotGZeinams, category.symbol);
  window_.type_number(kSlotGZeiritu, category.rate_hundredths * kHundredth);
  window_.click(kSlotBUpd);
}

void ProgramWindow::remove(int code) {
  type_code(code);
  window_.click(kSlotBDel);
}

void ProgramWindow::step(int code, bool forward) {
  // Typed first, so the step starts from `code` and not from what the last event left there.
  type_code(code);
  window_.click(forward ? kSlotBNext : kSlotBBack);
}

void ProgramWindow::create_standard_categories() { window_.click(kSlotPush10); }

void ProgramWindow::end() { window_.click(kSlotBEnd); }

std::optional<int> ProgramWindow::shown_code() const {
  const auto value = window_.number(kSlotGZeikbn);
  if (!value) return std::nullopt;
  // A value without a scaled form reads as code 0, not as blank; the division drops any fraction.
  return static_cast<int>(value->to_scaled().value_or(0) / forms::NumericValue::kScale);
}

Category ProgramWindow::shown_category() const {
  // A blank rate gives -1, which keeps it apart from a rate of zero.
  const auto rate = window_.number(kSlotGZeiritu);
  return {window_.text(kSlotGZeinam), window_.text(kSlotGZeinams),
          rate ? rate->to_scaled().value_or(0) / kHundredth : -1};
}

}  // namespace rlz::testing
