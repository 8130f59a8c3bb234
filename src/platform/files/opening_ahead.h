#pragma once

#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/file_types.h"
#include "platform/files/record_store.h"

namespace rlz::files {

// What an open begun ahead does where there is no file: fails as that open would, or first makes
// an empty file as an open for output and its close do, as a program does that creates its file
// on its first start.
enum class IfMissing { kFail, kCreate };

// An open of a local indexed file begun on a thread of its own before the program asks for it,
// so that the checks of a large master run while the window is still being built. A master on
// a server is not opened ahead: its waits belong to a window that can show them.
class OpeningAhead {
 public:
  OpeningAhead() = default;
  OpeningAhead(const OpeningAhead&) = delete;
  OpeningAhead& operator=(const OpeningAhead&) = delete;
  // Waits for an open still running and closes what it opened.
  ~OpeningAhead() = default;

  // Begins what open_record_store(name_item, mode, layout) does. One open at a time: a second
  // call waits for the first and closes what it opened.
  void begin(std::string_view name_item, OpenMode mode, const RecordLayout& layout,
             IfMissing if_missing);

  // The store of the open begun ahead when it was for `name_item` and `mode` and succeeded, with
  // the path that messages name it by; else nothing. Either way the open begun ahead is over.
  [[nodiscard]] std::unique_ptr<RecordStore> take(std::string_view name_item, OpenMode mode,
                                                  std::string& path_for_messages);

 private:
  struct Opened {
    OpenedStore opened;
    std::string path_for_messages;
  };
  static Opened open(const std::string& name_item, OpenMode mode, const RecordLayout& layout,
                     IfMissing if_missing);

  std::string name_item_;
  OpenMode mode_ = OpenMode::kInput;
  std::future<Opened> opening_;
};

}  // namespace rlz::files
