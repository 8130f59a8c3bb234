/*
 * Runs open_record_store on a std::async thread and keeps the result in a future until it is
 * collected. begin() starts the open and notes its name and mode; take() waits for it and hands
 * the store over only if both match. The thread works on its own copies of the arguments.
 */
#include "platform/files/opening_ahead.h"

#include <utility>

#include "platform/files/file_name.h"
#include "platform/files/record_managers.h"

namespace rlz::files {

OpeningAhead::Opened OpeningAhead::open(const std::string& name_item, OpenMode mode,
                                        const RecordLayout& layout, IfMissing if_missing) {
  Opened result;
  result.opened = open_record_store(name_item, mode, layout, result.path_for_messages);
  if (if_missing == IfMissing::kCreate && result.opened.outcome.status == FileStatus::kNotFound) {
    std::string path;
    OpenedStore created = open_record_store(name_item, OpenMode::kOutput, layout, path);
    // The new file's event must end and its store be closed before the reopening in the caller's
    // mode. If creating fails, the caller still gets the first kNotFound.
    if (!created.outcome.ok() || !created.store->end_event().ok()) return result;
    created.store.reset();
    result.opened = open_record_store(name_item, mode, layout, result.path_for_messages);
  }
  return result;
}

void OpeningAhead::begin(std::string_view name_item, OpenMode mode, const RecordLayout& layout,
                         IfMissing if_missing) {
  // Dropping a std::async future blocks until its thread ends. For a server name the future then
  // stays empty, so take() returns null.
  opening_ = {};
  if (names_server_file(name_item)) return;
  name_item_ = name_item;
  mode_ = mode;
  opening_ = std::async(std::launch::async, &OpeningAhead::open, name_item_, mode, layout,
                        if_missing);
}

std::unique_ptr<RecordStore> OpeningAhead::take(std::string_view name_item, OpenMode mode,
                                                std::string& path_for_messages) {
  if (!opening_.valid()) return nullptr;
  Opened result = opening_.get();
  if (name_item != name_item_ || mode != mode_ || !result.opened.outcome.ok()) return nullptr;
  path_for_messages = std::move(result.path_for_messages);
  return std::move(result.opened.store);
}

}  // namespace rlz::files
