/*
 * Writes the operator's output so that a failed run does not leave half a regular file under the
 * target's name. begin() follows links, refuses the master and its companions, and opens a draft
 * or, for a device or pipe, the target itself. write() may then be called repeatedly, and finish()
 * must come last: destroying the object before that discards the draft. The first failure is
 * remembered, and later calls return false without saying it again.
 */
#include "tool/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files/file_name.h"
#include "platform/files/file_sync.h"
#include "tool/messages.h"

namespace rlz::tool {
namespace {

namespace fs = std::filesystem;
using files::directory_of;

// The empty suffix stands for the master itself, so one loop covers it and its companions.
constexpr std::array<std::string_view, 4> kMasterAndCompanions = {"", "-journal", "-wal", "-shm"};
constexpr int kMostLinks = 40;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file a name leads to through its symbolic links, as a shell's redirection writes it.
std::string followed(std::string path) {
  // The limit ends the walk when links lead round in a circle.
  for (int link = 0; link < kMostLinks; ++link) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    const fs::path to = fs::read_symlink(path, error);
    if (error) break;
    // A relative link counts from the directory the link is in: /a/out leading to b/x gives
    // /a/b/x.
    path = to.is_absolute() ? to.string() : (fs::path(path).parent_path() / to).string();
  }
  return path;
}

}  // namespace

bool is_master_or_companion(const std::string& path, const std::string& master) {
  struct stat target {};
  struct stat known {};
  // An existing target is compared by device and inode, which also catches hard links and other
  // spellings of the path.
  if (::stat(path.c_str(), &target) == 0) {
    for (const std::string_view suffix : kMasterAndCompanions) {
      if (::stat((master + std::string(suffix)).c_str(), &known) == 0 &&
          same_file(target, known)) {
        return true;
      }
    }
    return false;
  }
  // The target cannot be examined, as when it is yet to be made, so its directory is compared by
  // identity and its name by text. A new S0000ZR.DAT-wal beside S0000ZR.DAT is thus refused before
  // SQLite could take it for its log.
  if (::stat(directory_of(path).c_str(), &target) != 0 ||
      ::stat(directory_of(master).c_str(), &known) != 0 || !same_file(target, known)) {
    return false;
  }
  const std::string name = fs::path(path).filename().string();
  const std::string master_name = fs::path(master).filename().string();
  for (const std::string_view suffix : kMasterAndCompanions) {
    if (name == master_name + std::string(suffix)) return true;
  }
  return false;
}

namespace {

constexpr int kDraftNames = 100;

// A new file beside `path` with the permissions a shell would give it: those of the file it
// replaces, else the usual 0666 less the umask, which open() applies. -1 with errno set when
// none can be made.
int create_draft(const std::string& path, const struct stat* replaced, std::string& draft) {
  for (int attempt = 0; attempt < kDraftNames; ++attempt) {
    // For out.pdf in process 4321 the first try is out.pdf.4321-0.new. O_EXCL refuses a name
    // already in use, and only that failure moves on to the next number.
    draft = path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".new";
    const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd >= 0 && replaced != nullptr && ::fchmod(fd, replaced->st_mode & 07777) != 0) {
      // close() and unlink() may change errno, which the caller reports.
      const int error_number = errno;
      ::close(fd);
      ::unlink(draft.c_str());
      errno = error_number;
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

OutputFile::OutputFile(std::string target, std::string draft, int fd, bool in_place)
    : target_(std::move(target)), draft_(std::move(draft)), fd_(fd), in_place_(in_place) {}

OutputFile::~OutputFile() {
  // finish() sets fd_ to -1 before it closes, so a finished file is neither closed twice nor has
  // its draft removed here.
  if (fd_ < 0) return;
  ::close(fd_);
  if (!in_place_) ::unlink(draft_.c_str());
}

std::unique_ptr<OutputFile> OutputFile::begin(const std::string& target,
                                              const std::optional<std::string>& master_path) {
  const std::string path = followed(target);
  if (master_path && is_master_or_companion(path, *master_path)) {
    say_error(target + " はマスタ " + *master_path +
                  " か、マスタとともに使われるファイル（-journal、-wal、-shm）です。"
                  "書き込んでいません。",
              "書き出し先には別のファイルの名前を指定してください。");
    return nullptr;
  }
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    say_error(target + " はディレクトリです。書き込んでいません。",
              "書き出し先にはファイルの名前を指定してください。");
    return nullptr;
  }
  const bool in_place = exists && !S_ISREG(existing.st_mode);
  std::string draft = path;
  // The draft lies in the target's own directory because rename() cannot cross file systems.
  // O_NOCTTY keeps a terminal named as the target from becoming the process's controlling one.
  const int fd = in_place ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)
                          : create_draft(path, exists ? &existing : nullptr, draft);
  if (fd < 0) {
    say_error(target + " を書く場所に書き込めません（" + std::strerror(errno) + "）。",
              "書き出し先のディレクトリ、権限、ディスクの空きを確かめてください。");
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(target, draft, fd, in_place));
}

bool OutputFile::fail(int error_number) {
  if (!failed_) {
    say_error(target_ + " に書けません（" + std::strerror(error_number) + "）。" +
                  (in_place_ ? "" : "元からあったファイルはそのままです。"),
              "書き出し先の場所、権限、ディスクの空きを確かめてください。");
  }
  failed_ = true;
  return false;
}

bool OutputFile::write(std::string_view data) {
  while (!data.empty() && !failed_) {
    const ssize_t written = ::write(fd_, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes with data left sets no errno; it is taken as a full disk, since trying
    // again could loop for ever.
    if (written <= 0) return fail(written < 0 ? errno : ENOSPC);
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return !failed_;
}

bool OutputFile::finish_in_place() {
  // A pipe or a terminal cannot be synced, which is no failure of the write.
  const bool synced = ::fsync(fd_) == 0 || errno == EINVAL || errno == EROFS;
  const int error_number = errno;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail(errno);
  return synced || fail(error_number);
}

bool OutputFile::finish() {
  if (failed_) return false;
  if (in_place_) return finish_in_place();
  // The contents are synced before the rename; otherwise a crash could leave the target's name on
  // a file whose data never reached the disk.
  if (::fsync(fd_) != 0) return fail(errno);
  const int fd = fd_;
  fd_ = -1;
  // With fd_ already -1 the destructor will not remove the draft, so a failure here has to.
  if (::close(fd) != 0 || ::rename(draft_.c_str(), followed(target_).c_str()) != 0) {
    const int error_number = errno;
    ::unlink(draft_.c_str());
    return fail(error_number);
  }
  // The rename itself lasts only once the directory is synced. If that fails the result is false,
  // though the new file already stands in the target's place.
  const files::Outcome synced = files::sync_path(directory_of(draft_), O_RDONLY | O_DIRECTORY);
  if (!synced.ok()) {
    say_error(target_ + " は書きましたが、ディスクへの記録を確かめられませんでした（" +
                  synced.detail + "）。",
              "書き出し先のディスクの状態を確かめ、もう一度実行してください。");
  }
  return synced.ok();
}

}  // namespace rlz::tool
