#include "tool/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tool/messages.h"

namespace rlz::tool {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool is_standard(const std::optional<std::string>& name) { return !name || *name == "-"; }

std::string shown(const std::optional<std::string>& name, std::string_view standard) {
  return is_standard(name) ? std::string(standard) : *name;
}

}  // namespace

std::optional<std::string> read_input(const std::optional<std::string>& name) {
  std::unique_ptr<std::FILE, FileCloser> owned;
  std::FILE* file = stdin;
  if (!is_standard(name)) {
    owned.reset(std::fopen(name->c_str(), "rb"));
    file = owned.get();
  }
  std::string data;
  if (file != nullptr) {
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, got);
  }
  if (file == nullptr || std::ferror(file)) {
    say_error(shown(name, "標準入力") + " を読めません（" + std::strerror(errno) + "）。",
              "ファイル名と権限を確かめてください。");
    return std::nullopt;
  }
  return data;
}

bool write_output(const std::optional<std::string>& name, std::string_view data) {
  std::unique_ptr<std::FILE, FileCloser> owned;
  std::FILE* file = stdout;
  if (!is_standard(name)) {
    owned.reset(std::fopen(name->c_str(), "wb"));
    file = owned.get();
  }
  bool written = file != nullptr && std::fwrite(data.data(), 1, data.size(), file) == data.size() &&
                 std::fflush(file) == 0;
  const int error_number = errno;
  if (owned) written = std::fclose(owned.release()) == 0 && written;
  if (!written) {
    say_error(shown(name, "標準出力") + " に書けません（" + std::strerror(error_number) + "）。",
              "書き出し先の場所、権限、ディスクの空きを確かめてください。");
  }
  return written;
}

}  // namespace rlz::tool
