/*
 * Draws a text bar on standard error and rewrites it in place. advance holds drawing back by the
 * clock, draw does the output, and the destructor closes the line only if a bar was shown.
 */
#include "tool/progress.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace rlz::tool {
namespace {

using namespace std::chrono_literals;
constexpr auto kQuietStart = 1s;
constexpr auto kRedrawInterval = 100ms;
constexpr std::size_t kBarWidth = 40;

}  // namespace

Progress::Progress(std::string label, std::size_t total)
    : label_(std::move(label)),
      total_(total),
      terminal_(::isatty(STDERR_FILENO) == 1),
      started_(std::chrono::steady_clock::now()) {}

Progress::~Progress() {
  if (!drawn_) return;
  // The interval may have swallowed the last advance, so the bar is drawn full here.
  draw(total_);
  std::fputc('\n', stderr);
}

void Progress::advance(std::size_t done) {
  if (!terminal_ || total_ == 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - started_ < kQuietStart || now - last_drawn_ < kRedrawInterval) return;
  last_drawn_ = now;
  draw(done);
}

void Progress::draw(std::size_t done) {
  drawn_ = true;
  // Division rounds down: 50 of 200 gives 40 * 50 / 200 = 10 marks.
  const std::size_t filled = total_ == 0 ? kBarWidth : kBarWidth * done / total_;
  std::string bar(filled, '#');
  bar.resize(kBarWidth, '.');
  std::fprintf(stderr, "\r%s [%s] %zu/%zu", label_.c_str(), bar.c_str(), done, total_);
  std::fflush(stderr);
}

}  // namespace rlz::tool
