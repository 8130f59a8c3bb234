#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files/file_types.h"

namespace rlz::files {

// A flat file opened for input under a file-name item: what the relative and the
// line-sequential files share. Nothing at the path gives 35; a directory or a file that may not
// be read 37; any mode but input 37 as well.
class InputStream {
 public:
  // `organisation` names the kind of file in the message of a refused mode.
  explicit InputStream(std::string_view organisation) : organisation_(organisation) {}
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  Condition open(OpenMode mode, std::string_view name_item, StatusItem status,
                 OnFailure on_failure);
  Condition close(StatusItem status, OnFailure on_failure);

  // The open stream, or nullptr.
  [[nodiscard]] std::FILE* get() const { return stream_; }
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string_view organisation_;
  std::FILE* stream_ = nullptr;
  std::string path_;
};

}  // namespace rlz::files
