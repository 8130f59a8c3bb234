#include "platform/forms/qt/entry_field.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <utility>

namespace rlz::forms {

QVariant EntryField::inputMethodQuery(Qt::InputMethodQuery query) const {
  // A line edit answers whether it takes an input method without asking the attribute, and the
  // input method goes by that answer alone.
  if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled)) return false;
  return QLineEdit::inputMethodQuery(query);
}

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
