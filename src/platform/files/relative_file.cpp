#include "platform/files/relative_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_name.h"
#include "platform/files/file_status.h"
#include "platform/files/input_stream.h"

namespace rlz::files {
namespace {

// A record that is not wholly in the file does not exist; the record area changes only when
// a whole record is there to put in it.
Outcome read_record(std::FILE* stream, std::uint32_t relative_key, std::span<char> record) {
  if (relative_key == 0) return {FileStatus::kNoRecord, {}};
  const int fd = ::fileno(stream);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return system_failure(FileStatus::kIoError, errno);
  const auto length = static_cast<off_t>(record.size());
  const off_t offset = static_cast<off_t>(relative_key - 1) * length;
  if (info.st_size < offset + length) return {FileStatus::kNoRecord, {}};
  const ssize_t got = ::pread(fd, record.data(), record.size(), offset);
  if (got < 0) return system_failure(FileStatus::kIoError, errno);
  if (got != length) return {FileStatus::kNoRecord, {}};
  return {};
}

}  // namespace

RelativeFile::RelativeFile(std::span<char> record_area, StatusItem status)
    : record_area_(record_area), status_(status) {}

RelativeFile::~RelativeFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

bool RelativeFile::is_open() const { return stream_ != nullptr; }

Condition RelativeFile::open(OpenMode mode, std::string_view name_item, OnFailure on_failure) {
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
    outcome = {FileStatus::kNoPermission, "a relative file is opened for input only"};
  } else {
    outcome = open_input_stream(*path, stream_);
  }
  if (outcome.ok()) path_ = *path;
  return complete(status_, outcome, on_failure, "OPEN", *path);
}

Condition RelativeFile::read_key(std::uint32_t relative_key, OnFailure on_failure) {
  if (stream_ == nullptr) {
    return complete(status_, {FileStatus::kNotOpenForReading, "not open"}, on_failure, "READ",
                    {});
  }
  return complete(status_, read_record(stream_, relative_key, record_area_), on_failure, "READ",
                  path_);
}

Condition RelativeFile::close(OnFailure on_failure) {
  if (stream_ == nullptr) {
    return complete(status_, {FileStatus::kNotOpen, "not open"}, on_failure, "CLOSE", {});
  }
  return complete(status_, close_input_stream(stream_), on_failure, "CLOSE", path_);
}

void RelativeFile::close_at_stop() {
  if (stream_ != nullptr) close(OnFailure::kDefaultHandling);
}

}  // namespace rlz::files
