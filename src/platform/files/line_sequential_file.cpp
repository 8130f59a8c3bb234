#include "platform/files/line_sequential_file.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/files/file_status.h"

namespace rlz::files {
namespace {

// The most bytes one line is looked at. Only the start of a line can matter (the record area
// holds 256 bytes); a line that runs on past this is no text anyone wrote, and reading it to its
// end (gigabytes without a newline) would hold the window. The rest of the file is then not read
// at all: the next read finds the end of the file.
constexpr std::size_t kLineBound = 64 * 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A text saved as UTF-8 on Windows may begin with a byte-order mark, which is no part of its
// first line.
Outcome skip_byte_order_mark(std::FILE* stream) {
  char start[kByteOrderMark.size()];
  const std::size_t read = std::fread(start, 1, sizeof start, stream);
  if (std::ferror(stream)) return system_failure(FileStatus::kIoError, errno);
  if (std::string_view(start, read) == kByteOrderMark) return {};
  if (std::fseek(stream, 0, SEEK_SET) != 0) return system_failure(FileStatus::kIoError, errno);
  return {};
}

// Places the next line at the start of `area` and spaces after it; bytes of the line beyond
// the area are read and dropped, up to the bound. `past_bound` tells that the bound was met.
Outcome read_line(std::FILE* stream, std::span<char> area, std::size_t& length, bool& past_bound) {
  length = 0;
  int byte = std::getc(stream);
  if (byte == EOF) {
    return std::ferror(stream) ? system_failure(FileStatus::kIoError, errno)
                               : Outcome{FileStatus::kAtEnd, {}};
  }
  std::size_t looked_at = 1;  // the bytes of the line got so far, `byte` the last of them
  for (; byte != EOF && byte != '\n'; byte = std::getc(stream), ++looked_at) {
    if (byte == '\r') {
      const int next = std::getc(stream);
      if (next == '\n') break;
      std::ungetc(next, stream);
    }
    if (looked_at > kLineBound) {
      past_bound = true;
      break;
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
  past_bound_ = false;
  const Condition opened = stream_.open(mode, name_item, status_, on_failure);
  if (!is_open()) return opened;
  const Outcome skipped = skip_byte_order_mark(stream_.get());
  if (skipped.ok()) return opened;
  stream_.close(status_, OnFailure::kReturn);
  return complete(status_, skipped, on_failure, "OPEN", name_item);
}

Condition LineSequentialFile::read_next(OnFailure on_failure) {
  if (!is_open()) {
    return complete(status_, {FileStatus::kNotOpenForReading, "not open"}, on_failure, "READ NEXT",
                    {});
  }
  if (past_bound_) {
    line_length_ = 0;
    return complete(status_, {FileStatus::kAtEnd, {}}, on_failure, "READ NEXT", stream_.path());
  }
  return complete(status_, read_line(stream_.get(), record_area_, line_length_, past_bound_),
                  on_failure, "READ NEXT", stream_.path());
}

Condition LineSequentialFile::close(OnFailure on_failure) {
  return stream_.close(status_, on_failure);
}

void LineSequentialFile::close_at_stop() {
  if (is_open()) close(OnFailure::kDefaultHandling);
}

}  // namespace rlz::files
