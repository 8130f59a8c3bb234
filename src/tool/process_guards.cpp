/*
 * Readies the process so that failures end in a message instead of silence, and tells whether
 * output arrived. guard_process fills closed descriptors before anything else, then sets how the
 * file-size signal and a failed allocation are handled. standard_output_written checks both the
 * C++ and the C layer, so it belongs after the last output.
 */
#include "tool/process_guards.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "tool/exit_status.h"
#include "tool/messages.h"

namespace rlz::tool {
namespace {

void occupy_closed_standard_descriptors() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    // Only EBADF means that the number is free. Going upwards makes open() land on exactly this
    // number.
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // open() answers the lowest free descriptor, and every lower one is open by now.
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened != descriptor && opened != -1) ::close(opened);
  }
}

// Runs where memory has run out: it allocates nothing.
[[noreturn]] void end_for_want_of_memory() {
  constexpr std::string_view kMessage =
      "rlz630-master: エラー: メモリが足りなくなったので、ここで終えました。"
      "確定していなかった変更は残っていません。\n"
      "rlz630-master: 対処: ほかのプログラムを終えてメモリを空けるか、"
      "ファイルを分けてもう一度実行してください。\n";
  // _Exit flushes no stdio buffers, so text already printed is pushed out first.
  std::fflush(stdout);
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage.data(), kMessage.size());
  std::_Exit(kFileError);
}

}  // namespace

void guard_process() {
  occupy_closed_standard_descriptors();
  // With the signal ignored, a write past the limit fails with EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
  std::set_new_handler(end_for_want_of_memory);
}

bool standard_output_written() {
  std::cout.flush();
  // ferror also catches an earlier failed write, after which flushing an emptied buffer could
  // still succeed.
  const bool written = !std::cout.fail() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written) {
    say_error("標準出力に書けませんでした（" + std::string(std::strerror(errno)) +
                  "）。出力は欠けているか、ありません。",
              "出力先（リダイレクト先のディスクの空き、パイプの相手）を確かめてください。");
  }
  return written;
}

}  // namespace rlz::tool
