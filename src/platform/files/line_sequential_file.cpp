#include "platform/files/line_sequential_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/files/file_status.h"

namespace rlz::files {
namespace {

// Places the next line at the start of `area` and spaces after it; bytes of the line beyond
// the area are read and dropped.
Outcome read_line(std::FILE* stream, std::span<char> area, std::size_t& length) {
  length = 0;
  int byte = std::getc(stream);
  if (byte == EOF) {
    return std::ferror(stream) ? system_failure(FileStatus::kIoError, errno)
                               : Outcome{FileStatus::kAtEnd, {}};
  }
  for (; byte != EOF && byte != '\n'; byte = std::getc(stream)) {
    if (byte == '\r') {
      const int next = std::getc(stream);
      if (next == '\n') break;
      std::ungetc(next, stream);
    }
    if (length < area.size()) area[length++] = static_cast<char>(byte);
  }
  if (std::ferror(stream)) return system_failure(FileStatus::kIoError, errno);
  std::fill(area.begin() + static_cast<std::ptrdiff_t>(length), area.end(), ' ');
  return {};
}

}  // namespace

LineSequentialFile::LineSequentialFile(std::span<char> record_area, StatusItem status)
    : record_area_(record_area), status_(status) {}

bool LineSequentialFile::is_open() const { return stream_.get() != nullptr; }

Condition LineSequentialFile::open(OpenMode mode, std::string_view name_item,
                                   OnFailure on_failure) {
  line_length_ = 0;
  return stream_.open(mode, name_item, status_, on_failure);
}

Condition LineSequentialFile::read_next(OnFailure on_failure) {
  if (!is_open()) {
    return complete(status_, {FileStatus::kNotOpenForReading, "not open"}, on_failure, "READ NEXT",
                    {});
  }
  return complete(status_, read_line(stream_.get(), record_area_, line_length_), on_failure,
                  "READ NEXT", stream_.path());
}

Condition LineSequentialFile::close(OnFailure on_failure) {
  return stream_.close(status_, on_failure);
}

void LineSequentialFile::close_at_stop() {
  if (is_open()) close(OnFailure::kDefaultHandling);
}

}  // namespace rlz::files
