#include "tool/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tool/messages.h"

namespace rlz::tool {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 4> kMasterAndCompanions = {"", "-journal", "-wal", "-shm"};
constexpr int kMostLinks = 40;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file a name leads to through its symbolic links, as a shell's redirection writes it.
std::string followed(std::string path) {
  for (int link = 0; link < kMostLinks; ++link) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    const fs::path to = fs::read_symlink(path, error);
    if (error) break;
    path = to.is_absolute() ? to.string() : (fs::path(path).parent_path() / to).string();
  }
  return path;
}

std::string directory_of(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

}  // namespace

bool is_master_or_companion(const std::string& path, const std::string& master) {
  struct stat target {};
  struct stat known {};
  if (::stat(path.c_str(), &target) == 0) {
    for (const std::string_view suffix : kMasterAndCompanions) {
      if (::stat((master + std::string(suffix)).c_str(), &known) == 0 &&
          same_file(target, known)) {
        return true;
      }
    }
    return false;
  }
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

// What a shell would give the file: the permissions of the one it replaces, else the usual.
mode_t permissions_for(const std::string& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string target, std::string draft, int fd)
    : target_(std::move(target)), draft_(std::move(draft)), fd_(fd) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(draft_.c_str());
  }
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
  if (::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    say_error(target + " はディレクトリです。書き込んでいません。",
              "書き出し先にはファイルの名前を指定してください。");
    return nullptr;
  }
  std::string draft = path + ".XXXXXX";
  const int fd = ::mkostemp(draft.data(), O_CLOEXEC);
  if (fd < 0 || ::fchmod(fd, permissions_for(path)) != 0) {
    const int error_number = errno;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(draft.c_str());
    }
    say_error(target + " を書く場所に書き込めません（" + std::strerror(error_number) + "）。",
              "書き出し先のディレクトリ、権限、ディスクの空きを確かめてください。");
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(target, draft, fd));
}

bool OutputFile::fail(int error_number) {
  if (!failed_) {
    say_error(target_ + " に書けません（" + std::strerror(error_number) +
                  "）。元からあったファイルはそのままです。",
              "書き出し先の場所、権限、ディスクの空きを確かめてください。");
  }
  failed_ = true;
  return false;
}

bool OutputFile::write(std::string_view data) {
  while (!data.empty() && !failed_) {
    const ssize_t written = ::write(fd_, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail(written < 0 ? errno : ENOSPC);
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return !failed_;
}

bool OutputFile::finish() {
  if (failed_) return false;
  if (::fsync(fd_) != 0) return fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(draft_.c_str(), followed(target_).c_str()) != 0) {
    const int error_number = errno;
    ::unlink(draft_.c_str());
    return fail(error_number);
  }
  const int directory = ::open(directory_of(draft_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = directory >= 0 && ::fsync(directory) == 0;
  const int error_number = errno;
  if (directory >= 0) ::close(directory);
  if (!synced) {
    say_error(target_ + " は書きましたが、ディスクへの記録を確かめられませんでした（" +
                  std::strerror(error_number) + "）。",
              "書き出し先のディスクの状態を確かめ、もう一度実行してください。");
  }
  return synced;
}

}  // namespace rlz::tool
