/*
 * Serves a named file or standard input through one buffer. open() makes the object, refill()
 * loads the next block once the buffer is used up, and a read error is kept in failed_, since
 * otherwise it would look like the end of the input.
 */
#include "tool/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "tool/messages.h"

namespace rlz::tool {
namespace {

void say_unreadable(const std::string& shown_name, int error_number) {
  say_error(shown_name + " を読めません（" + std::strerror(error_number) + "）。",
            "ファイル名と権限を確かめてください。");
}

}  // namespace

InputFile::InputFile(std::FILE* file, bool owned, std::string shown_name)
    : file_(file),
      owned_(owned),
      shown_name_(std::move(shown_name)),
      buffer_(new char[kBufferSize]) {
  struct stat status {};
  if (::fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode)) {
    size_ = static_cast<std::size_t>(status.st_size);
  }
}

InputFile::~InputFile() {
  // Standard input is not this object's to close.
  if (owned_) std::fclose(file_);
}

std::unique_ptr<InputFile> InputFile::open(const std::optional<std::string>& name) {
  if (!name || *name == "-") return std::unique_ptr<InputFile>(new InputFile(stdin, false, "標準入力"));
  std::FILE* file = std::fopen(name->c_str(), "rb");
  if (file == nullptr) {
    say_unreadable(*name, errno);
    return nullptr;
  }
  return std::unique_ptr<InputFile>(new InputFile(file, true, *name));
}

// Compares with the buffered bytes only, which at the start of the input are a full buffer or all
// there is. Without a match nothing is consumed.
bool InputFile::skip_prefix(std::string_view prefix) {
  if (position_ == filled_ && !refill()) return false;
  if (!std::string_view(buffer_.get() + position_, filled_ - position_).starts_with(prefix)) {
    return false;
  }
  position_ += prefix.size();
  return true;
}

bool InputFile::refill() {
  // After a failure nothing more is read, so the operator hears of it once.
  if (failed_) return false;
  position_ = 0;
  filled_ = std::fread(buffer_.get(), 1, kBufferSize, file_);
  if (filled_ == 0 && std::ferror(file_)) {
    failed_ = true;
    say_unreadable(shown_name_, errno);
  }
  return filled_ > 0;
}

}  // namespace rlz::tool
