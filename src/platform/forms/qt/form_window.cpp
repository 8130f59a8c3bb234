/*
 * Keeps the window's outer size as given: the constructor sizes it as if it had no frame, then
 * showing or moving it measures the frame and shrinks the client area.
 */
#include "platform/forms/qt/form_window.h"

#include <QCloseEvent>
#include <utility>

namespace rlz::forms {

FormWindow::FormWindow(QSize outer_size, bool resizable, std::function<void()> on_closed)
    : outer_size_(outer_size), resizable_(resizable), on_closed_(std::move(on_closed)) {
  if (resizable_) {
    resize(outer_size_);
  } else {
    setFixedSize(outer_size_);
  }
}

void FormWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  on_closed_();
}

void FormWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fit_to_frame();
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  fit_to_frame();
}

void FormWindow::fit_to_frame() {
  const QSize frame = frameGeometry().size() - size();
  // The default frame_ is -1 by -1, so the first call gets through even for a frame of zero.
  if (frame == frame_) return;  // a resize by the operator is left alone
  frame_ = frame;
  // An outer 640x480 with a frame of 8x30 leaves a client area of 632x450.
  const QSize client = outer_size_ - frame;
  if (resizable_) {
    resize(client);
  } else {
    setFixedSize(client);
  }
}

}  // namespace rlz::forms
