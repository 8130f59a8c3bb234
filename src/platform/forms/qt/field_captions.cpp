#include "platform/forms/qt/field_captions.h"

#include <QLabel>
#include <QLineEdit>

namespace rlz::forms {
namespace {

// A label is a field's caption when its middle lies on the field's line and it ends before the
// field begins.
bool captions(const QLabel& label, const QWidget& field) {
  const QRect caption = label.geometry();
  const QRect area = field.geometry();
  const int middle = caption.center().y();
  return middle >= area.top() && middle <= area.bottom() && caption.right() < area.left();
}

QLabel* caption_of(const QWidget& field, const std::vector<QWidget*>& controls) {
  QLabel* nearest = nullptr;
  for (QWidget* control : controls) {
    auto* label = qobject_cast<QLabel*>(control);
    if (label == nullptr || !captions(*label, field)) continue;
    if (nearest == nullptr || label->geometry().right() > nearest->geometry().right()) nearest = label;
  }
  return nearest;
}

}  // namespace

void name_fields_by_captions(const std::vector<QWidget*>& controls) {
  for (QWidget* control : controls) {
    auto* field = qobject_cast<QLineEdit*>(control);
    if (field == nullptr) continue;
    QLabel* caption = caption_of(*field, controls);
    if (caption == nullptr) continue;
    caption->setBuddy(field);
    field->setAccessibleName(caption->text());
  }
}

}  // namespace rlz::forms
