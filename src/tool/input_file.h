#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rlz::tool {

// A data file named on the command line, read as a stream byte by byte: no name or "-" is
// standard input. A failure is said to the operator here, once.
class InputFile {
 public:
  // Nothing, after saying why, when the file cannot be opened.
  [[nodiscard]] static std::unique_ptr<InputFile> open(const std::optional<std::string>& name);

  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // The next byte, or EOF at the end and after a failure.
  [[nodiscard]] int get() {
    if (position_ == filled_ && !refill()) return EOF;
    return static_cast<unsigned char>(buffer_[position_++]);
  }
  // The next byte without taking it.
  [[nodiscard]] int peek() {
    if (position_ == filled_ && !refill()) return EOF;
    return static_cast<unsigned char>(buffer_[position_]);
  }
  // Takes `prefix` when the input goes on with it, else takes nothing; whether it took it. Only
  // at the start, where the first read has filled the buffer with all the bytes there are up to
  // its size.
  bool skip_prefix(std::string_view prefix);
  [[nodiscard]] bool failed() const { return failed_; }
  // The size of a regular file, known before it is read; none for a pipe or a terminal.
  [[nodiscard]] std::optional<std::size_t> size() const { return size_; }

 private:
  InputFile(std::FILE* file, bool owned, std::string shown_name);
  bool refill();

  static constexpr std::size_t kBufferSize = 1 << 16;
  std::FILE* file_;
  bool owned_;
  std::string shown_name_;
  std::optional<std::size_t> size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool failed_ = false;
};

}  // namespace rlz::tool
