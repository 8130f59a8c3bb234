#include "platform/forms/qt/picture_validator.h"

#include <utility>

namespace rlz::forms {

PictureValidator::PictureValidator(Picture picture, QObject* parent)
    : QValidator(parent), picture_(std::move(picture)) {}

QValidator::State PictureValidator::validate(QString& input, int& /*position*/) const {
  // Latin-1 turns any other character into '?', which no picture accepts.
  return picture_.accepts(input.toLatin1().toStdString()) ? Acceptable : Invalid;
}

}  // namespace rlz::forms
