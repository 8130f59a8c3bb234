#include "tool/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tool/messages.h"
#include "tool/output_file.h"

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

bool write_output(const std::optional<std::string>& name, std::string_view data,
                  const std::optional<std::string>& master_path) {
  if (!is_standard(name)) {
    const auto file = OutputFile::begin(*name, master_path);
    return file && file->write(data) && file->finish();
  }
  const bool written = std::fwrite(data.data(), 1, data.size(), stdout) == data.size() &&
                       std::fflush(stdout) == 0;
  if (!written) {
    say_error("標準出力に書けません（" + std::string(std::strerror(errno)) + "）。",
              "書き出し先の場所、権限、ディスクの空きを確かめてください。");
  }
  return written;
}

}  // namespace rlz::tool
