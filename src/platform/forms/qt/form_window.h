#pragma once

#include <QSize>
#include <QWidget>
#include <functional>

namespace rlz::forms {

// The top-level window of a form. Its definition gives the outer size, frame included, but only
// the window system knows the frame, and only once it has decorated the window; the client area
// follows whenever the frame becomes known or changes.
class FormWindow final : public QWidget {
 public:
  FormWindow(QSize outer_size, bool resizable, std::function<void()> on_closed);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void fit_to_frame();

  QSize outer_size_;
  bool resizable_;
  std::function<void()> on_closed_;
  QSize frame_;
};

}  // namespace rlz::forms
