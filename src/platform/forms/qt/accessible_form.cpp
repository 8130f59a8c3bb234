/*
 * Hooks a factory into Qt's accessibility that describes each FormWindow as a window.
 */
#include "platform/forms/qt/accessible_form.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/forms/qt/form_window.h"

namespace rlz::forms {
namespace {

QAccessibleInterface* frame_of_form(const QString& /*class_name*/, QObject* object) {
  auto* window = dynamic_cast<FormWindow*>(object);
  // Null leaves any other object to Qt's remaining factories.
  return window != nullptr ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

}  // namespace

void present_forms_as_frames() {
  // The static's initialiser runs once, so repeated calls install no second factory.
  static const bool installed = [] {
    QAccessible::installFactory(&frame_of_form);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace rlz::forms
