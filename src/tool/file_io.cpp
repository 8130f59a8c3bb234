/*
 * Delivers finished output either to a named file, through OutputFile's begin, write and finish in
 * that order, or to standard output.
 */
#include "tool/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tool/messages.h"
#include "tool/output_file.h"

namespace rlz::tool {
namespace {

bool is_standard(const std::optional<std::string>& name) { return !name || *name == "-"; }

}  // namespace

bool write_output(const std::optional<std::string>& name, std::string_view data,
                  const std::optional<std::string>& master_path) {
  if (!is_standard(name)) {
    const auto file = OutputFile::begin(*name, master_path);
    return file && file->write(data) && file->finish();
  }
  // fwrite may only fill the stdio buffer, so the flush is what brings out a full disk before
  // success is reported.
  const bool written = std::fwrite(data.data(), 1, data.size(), stdout) == data.size() &&
                       std::fflush(stdout) == 0;
  if (!written) {
    say_error("標準出力に書けません（" + std::string(std::strerror(errno)) + "）。",
              "書き出し先の場所、権限、ディスクの空きを確かめてください。");
  }
  return written;
}

}  // namespace rlz::tool
