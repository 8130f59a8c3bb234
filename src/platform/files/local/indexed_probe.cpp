/*
 * Judges from metadata and the first 100 bytes whether a path may be handed to SQLite, changing
 * nothing on disk. The probe of the file itself opens it once and takes both its type and its
 * header from that descriptor, so both describe the same file. The probe of its surroundings goes
 * by path, from the directory to the log and the shared-memory index, and reports the first that
 * fails.
 */
#include "platform/files/local/indexed_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/files/file_name.h"
#include "platform/files/local/indexed_schema.h"

namespace rlz::files {
namespace {

constexpr std::size_t kHeaderLength = 100;
constexpr std::size_t kApplicationIdOffset = 68;
constexpr std::string_view kMagic{"SQLite format 3\0", 16};

// Closes the descriptor on each return path of the probe; the -1 of a failed open is held but not
// closed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

bool may_write(const std::string& path, const struct stat& info) {
  // A file or directory without any write permission bit is read-only by intent, even to a
  // privileged user.
  constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
  // The access call adds what the mode bits don't show, such as a file system mounted read-only.
  return (info.st_mode & kAnyWrite) != 0 && ::access(path.c_str(), W_OK) == 0;
}

Outcome check_header(int fd) {
  std::array<unsigned char, kHeaderLength> header{};
  const ssize_t got = ::pread(fd, header.data(), header.size(), 0);
  if (got < 0) return system_failure(FileStatus::kIoError, errno);
  // A file shorter than the header, an empty one included, is refused here, before its id bytes
  // are looked at.
  if (static_cast<std::size_t>(got) < header.size() ||
      std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0) {
    return {FileStatus::kWrongOrganisation, "not an SQLite database"};
  }
  // The header stores the id big-endian, so it is put together byte by byte: 52 4C 5A 49 gives
  // 0x524C5A49 on any host.
  std::uint32_t application_id = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    application_id = (application_id << 8) | header[kApplicationIdOffset + i];
  }
  if (application_id != kApplicationId) {
    return {FileStatus::kWrongOrganisation, "not a record file of ours"};
  }
  return {};
}

Outcome probe_companion(const std::string& path, bool is_directory) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT && !is_directory) return {};  // made by SQLite in the directory
    return open_failure(errno);
  }
  if (S_ISDIR(info.st_mode) != is_directory) {
    return {FileStatus::kNoPermission,
            path + (is_directory ? " is not a directory" : " is not a regular file")};
  }
  if (!may_write(path, info)) return {FileStatus::kNoPermission, path + " may not be written"};
  return {};
}

}  // namespace

Outcome probe_companions(const std::string& path) {
  Outcome outcome = probe_companion(directory_of(path), true);
  for (const char* companion : {"-wal", "-shm"}) {
    // After a failure the remaining companions are skipped, so the first reason is the one
    // returned.
    if (outcome.ok()) outcome = probe_companion(path + companion, false);
  }
  return outcome;
}

Outcome probe_indexed_file(const std::string& path, bool for_writing) {
  // O_NONBLOCK: a FIFO under the file's name must not hang the open.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return open_failure(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return system_failure(FileStatus::kIoError, errno);
  if (S_ISDIR(info.st_mode)) return system_failure(FileStatus::kNoPermission, EISDIR);
  if (!S_ISREG(info.st_mode)) return {FileStatus::kWrongOrganisation, "not a regular file"};
  if (for_writing && !may_write(path, info)) {
    return system_failure(FileStatus::kNoPermission, EACCES);
  }
  return check_header(fd.get());
}

}  // namespace rlz::files
