#include "platform/files/line_sequential_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/files/file_name.h"
#include "platform/files/file_status.h"
#include "platform/files/input_stream.h"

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

LineSequentialFile::~LineSequentialFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

bool LineSequentialFile::is_open() const { return stream_ != nullptr; }

Condition LineSequentialFile::open(OpenMode mode, std::string_view name_item,
                                   OnFailure on_failure) {
  if (stream_ != nullptr) {
    return complete(status_, {FileStatus::kAlreadyOpen, "already open"}, on_failure, "OPEN",
                    path_);
  }
  const auto path = host_path_of(name_item);
  if (!path) {
    return complete(status_, {FileStatus::kBadName, "no usable file name"}, on_failure, "OPEN",
                    name_item);
  }
  Outcome outcome;
  if (mode != OpenMode::kInput) {
    outcome = {FileStatus::kNoPermission, "a line-sequential file is opened for input only"};
  } else {
    outcome = open_input_stream(*path, stream_);
  }
  if (outcome.ok()) path_ = *path;
  line_length_ = 0;
  return complete(status_, outcome, on_failure, "OPEN", *path);
}

Condition LineSequentialFile::read_next(OnFailure on_failure) {
  if (stream_ == nullptr) {
    return complete(status_, {FileStatus::kNotOpenForReading, "not open"}, on_failure,
                    "READ NEXT", {});
  }
  return complete(status_, read_line(stream_, record_area_, line_length_), on_failure,
                  "READ NEXT", path_);
}

Condition LineSequentialFile::close(OnFailure on_failure) {
  if (stream_ == nullptr) {
    return complete(status_, {FileStatus::kNotOpen, "not open"}, on_failure, "CLOSE", {});
  }
  return complete(status_, close_input_stream(stream_), on_failure, "CLOSE", path_);
}

void LineSequentialFile::close_at_stop() {
  if (stream_ != nullptr) close(OnFailure::kDefaultHandling);
}

}  // namespace rlz::files
