/*
 * Stops a procedure from being entered again while it still runs. Activation tests and marks in
 * its constructor and clears in its destructor, so a mark lasts as long as a scope, and the marks
 * object must outlive it.
 */
#include "platform/lang/activation.h"

#include <algorithm>
#include <string>

#include "platform/lang/runtime_messages.h"

namespace rlz::lang {

bool ActivationMarks::is_active(std::string_view procedure) const {
  return std::find(active_.begin(), active_.begin() + count_, procedure) !=
         active_.begin() + count_;
}

void ActivationMarks::mark(std::string_view procedure) {
  if (count_ == active_.size())
    end_run("procedures nested too deeply at " + std::string(procedure));
  // Only the view is stored, so the characters of the name must outlive the mark.
  active_[count_++] = procedure;
}

void ActivationMarks::clear(std::string_view procedure) {
  const auto end = active_.begin() + count_;
  const auto found = std::find(active_.begin(), end, procedure);
  if (found == end) return;
  // Closing the gap keeps the marks contiguous in the first count_ places, which is_active
  // searches.
  std::move(found + 1, end, found);
  --count_;
}

Activation::Activation(ActivationMarks& marks, std::string_view procedure)
    : marks_(marks), procedure_(procedure) {
  if (marks_.is_active(procedure_)) {
    end_run("recursive call of active procedure " + std::string(procedure_));
  }
  marks_.mark(procedure_);
}

Activation::~Activation() { marks_.clear(procedure_); }

}  // namespace rlz::lang
