#include "platform/forms/qt/entry_field.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <utility>

namespace rlz::forms {

void EntryField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  select_on_release_ = event->reason() == Qt::MouseFocusReason;
}

void EntryField::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  // The press has placed the cursor by then; a drag has made a selection of its own.
  if (std::exchange(select_on_release_, false) && !hasSelectedText()) selectAll();
}

}  // namespace rlz::forms
