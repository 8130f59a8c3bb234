#include "close_when_painted.h"

#include <QEvent>
#include <QObject>
#include <QTimer>

namespace rlz::bench {
namespace {

bool painted = false;

class CloseWhenPainted final : public QObject {
 public:
  explicit CloseWhenPainted(QWidget& window) : QObject(&window), window_(&window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint) {
      painted = true;
      window_->removeEventFilter(this);
      // The filter sees the paint before the window handles it: the close waits until the
      // picture is done and has gone to the screen.
      QTimer::singleShot(0, window_, &QWidget::close);
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

void close_when_painted(QWidget& window) {
  window.installEventFilter(new CloseWhenPainted(window));
}

bool window_painted() { return painted; }

}  // namespace rlz::bench
