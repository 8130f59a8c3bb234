/*
 * Reads fixed-length records by number from a flat file, taking the record area's size as the
 * record length. The stream does the opening and closing, while read_key() fetches the bytes with
 * a positioned read and passes the outcome to complete() with the status item.
 */
#include "platform/files/relative_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_status.h"

namespace rlz::files {
namespace {

// A record that is not wholly in the file does not exist; the record area changes only when
// a whole record is there to put in it.
Outcome read_record(std::FILE* stream, std::uint32_t relative_key, std::span<char> record) {
  // Without this, relative_key - 1 would wrap to 4294967295.
  if (relative_key == 0) return {FileStatus::kNoRecord, {}};
  const int fd = ::fileno(stream);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return system_failure(FileStatus::kIoError, errno);
  const auto length = static_cast<off_t>(record.size());
  // With 100-byte records, key 3 starts at byte 200 and needs a file of at least 300 bytes.
  // Widening before the multiplication keeps the product out of 32-bit arithmetic.
  const off_t offset = static_cast<off_t>(relative_key - 1) * length;
  if (info.st_size < offset + length) return {FileStatus::kNoRecord, {}};
  // pread takes its own offset and leaves the descriptor's position alone, so records can be read
  // in any order.
  const ssize_t got = ::pread(fd, record.data(), record.size(), offset);
  if (got < 0) return system_failure(FileStatus::kIoError, errno);
  if (got != length) return {FileStatus::kNoRecord, {}};
  return {};
}

}  // namespace

RelativeFile::RelativeFile(std::span<char> record_area, StatusItem status)
    : record_area_(record_area), status_(status) {}

bool RelativeFile::is_open() const { return stream_.get() != nullptr; }

Condition RelativeFile::open(OpenMode mode, std::string_view name_item, OnFailure on_failure) {
  return stream_.open(mode, name_item, status_, on_failure);
}

Condition RelativeFile::read_key(std::uint32_t relative_key, OnFailure on_failure) {
  if (!is_open()) {
    return complete(status_, {FileStatus::kNotOpenForReading, "not open"}, on_failure, "READ", {});
  }
  return complete(status_, read_record(stream_.get(), relative_key, record_area_), on_failure,
                  "READ", stream_.path());
}

Condition RelativeFile::close(OnFailure on_failure) { return stream_.close(status_, on_failure); }

// The check lets this be called on a file never opened or already closed.
void RelativeFile::close_at_stop() {
  if (is_open()) close(OnFailure::kDefaultHandling);
}

}  // namespace rlz::files
