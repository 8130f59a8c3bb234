/*
 * Carries the runtime from start to stop and owns the shared areas. Starting passes the settings
 * on to the process-wide wait bound and record manager; initialise then judges whether the program
 * may go on. An area is created by its first binding, and the selector byte is written only then,
 * so start must come before the common work area is bound.
 */
#include "platform/lang/runtime.h"

#include <algorithm>
#include <utility>

#include "platform/lang/runtime_messages.h"
#include "platform/lang/server_wait.h"

namespace rlz::lang {

namespace {

// The common work area, whose first byte selects the record manager of the data files.
constexpr std::string_view kCommonWorkArea = "SYSTEM-WORK-COMMON-EXT-AREA";
constexpr char kServerSelector = '1';

}  // namespace

void Runtime::start() { start(load_runtime_settings()); }

void Runtime::start(RuntimeSettings settings) {
  settings_ = std::move(settings);
  set_server_round_trip_bound(settings_.server_wait);
  select_record_manager(settings_.record_manager);
  started_ = true;
}

// The first obstacle decides: 1 before start, 2 for a non-zero option, 3 for a settings problem,
// which is reported again on each such call.
std::int32_t Runtime::initialise(const OptionBlock& options) {
  if (!started_) return 1;
  const bool any_option = std::any_of(options.fields.begin(), options.fields.end(),
                                      [](std::int32_t field) { return field != 0; });
  if (any_option) return 2;
  if (!settings_.problem.empty()) {
    report_runtime_message(settings_.problem);
    return 3;
  }
  return 0;
}

void Runtime::stop() {
  // The loop walks the list itself, so close_at_stop must not register or unregister a file.
  for (RuntimeFile* file : files_) file->close_at_stop();
  started_ = false;
}

std::span<char> Runtime::bind_shared_area(std::string_view name, std::size_t size) {
  auto known = areas_.find(name);
  if (known == areas_.end()) {
    // No later path resizes an area, so spans handed out earlier stay valid while the Runtime
    // lives.
    known = areas_.emplace(std::string(name), std::vector<char>(size, '\0')).first;
    if (name == kCommonWorkArea && size > 0 && settings_.record_manager == RecordManager::kServer) {
      known->second.front() = kServerSelector;
    }
  } else if (known->second.size() != size) {
    end_run("shared area " + std::string(name) + " bound with " + std::to_string(size) +
            " bytes, but it has " + std::to_string(known->second.size()));
  }
  return known->second;
}

void Runtime::register_file(RuntimeFile& file) {
  if (std::find(files_.begin(), files_.end(), &file) == files_.end()) files_.push_back(&file);
}

void Runtime::unregister_file(RuntimeFile& file) { std::erase(files_, &file); }

void Runtime::end_event() {
  for (RuntimeFile* file : files_) file->end_event();
}

}  // namespace rlz::lang
