#pragma once

#include <QValidator>

#include "platform/forms/qt/picture.h"

namespace rlz::forms {

// Lets into a numeric field only what its picture can show. Everything it lets in is
// acceptable, so Return is always reported.
class PictureValidator final : public QValidator {
 public:
  PictureValidator(Picture picture, QObject* parent);

  State validate(QString& input, int& position) const override;

 private:
  Picture picture_;
};

}  // namespace rlz::forms
