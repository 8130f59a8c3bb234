#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>

namespace rlz::forms::test {

// Ends an event loop that failed to end, so that the test fails instead of hanging.
class LoopGuard {
 public:
  static constexpr int kHung = 99;
  LoopGuard() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] { QApplication::exit(kHung); });
    timer_.start(10'000);
  }

 private:
  QTimer timer_;
};

}  // namespace rlz::forms::test
