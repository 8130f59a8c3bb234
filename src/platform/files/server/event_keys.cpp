/*
 * Remembers which keys are known to be present or absent, from single facts and from one sorted
 * run of keys. holds() answers yes, no or, with nullopt, unknown; forget() drops everything at
 * once.
 */
#include "platform/files/server/event_keys.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace rlz::files::server {
namespace {

std::string_view view(std::span<const char> key) { return {key.data(), key.size()}; }

}  // namespace

std::optional<bool> EventKeys::holds(std::span<const char> key) const {
  // A single fact outranks the run, which may still list a key since learned to be gone.
  if (const auto found = learned_.find(view(key)); found != learned_.end()) return found->second;
  if (!run_ || view(key) < run_->from) return std::nullopt;
  // A run from B with keys C and F says no to D but knows nothing of G, unless it reaches the end.
  if (!run_->to_the_end && (run_->keys.empty() || view(key) > run_->keys.back())) {
    return std::nullopt;
  }
  return std::binary_search(run_->keys.begin(), run_->keys.end(), view(key));
}

void EventKeys::learn(std::span<const char> key, bool held) {
  learned_.insert_or_assign(std::string(view(key)), held);
  // Bytes kept earlier may no longer hold. learn_record() relies on this too, as emplace would not
  // replace them.
  if (const auto found = records_.find(view(key)); found != records_.end()) records_.erase(found);
}

void EventKeys::learn_record(std::span<const char> key, std::span<const char> record) {
  learn(key, true);
  records_.emplace(std::string(view(key)), std::string(record.begin(), record.end()));
}

const std::string* EventKeys::record(std::span<const char> key) const {
  const auto found = records_.find(view(key));
  return found != records_.end() ? &found->second : nullptr;
}

void EventKeys::learn_run(std::span<const char> from, std::vector<std::string> keys,
                          bool to_the_end) {
  run_ = Run{std::string(view(from)), std::move(keys), to_the_end};
}

void EventKeys::forget() {
  learned_.clear();
  records_.clear();
  run_.reset();
}

}  // namespace rlz::files::server
