#include "platform/forms/qt/single_click_button.h"

#include <QMouseEvent>

namespace rlz::forms {

void SingleClickButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // The window system delivers the second press before it says that it made a double-click, so
  // the button is already down: taking that back makes the release no click.
  setDown(false);
  event->accept();
}

}  // namespace rlz::forms
