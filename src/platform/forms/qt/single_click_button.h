#pragma once

#include <QPushButton>

namespace rlz::forms {

// A push button on which a double-click is one click: the second press of a double-click presses
// nothing. A button's action usually clears the form, so a second click would act on the cleared
// fields (store or delete an empty record).
class SingleClickButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace rlz::forms
