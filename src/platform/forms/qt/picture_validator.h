#pragma once

#include <QLineEdit>

#include "platform/forms/qt/picture.h"
#include "platform/forms/qt/typing_validator.h"

namespace rlz::forms {

// Lets into a numeric field only what its picture can show; full-width digits and the points an
// input method gives (．。｡) go in as their ASCII forms, so that a rate means what was typed.
// Everything it lets in is acceptable, so Return is always reported.
class PictureValidator final : public TypingValidator {
 public:
  PictureValidator(Picture picture, QLineEdit& field);

 protected:
  [[nodiscard]] QString held_as(const QString& character) const override;
  [[nodiscard]] bool holds(const QString& text) const override;

 private:
  Picture picture_;
};

}  // namespace rlz::forms
