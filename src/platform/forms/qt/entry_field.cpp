#include "platform/forms/qt/entry_field.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>
#include <algorithm>
#include <utility>

#include "platform/forms/qt/composition_keeper.h"
#include "platform/forms/qt/cp932_text.h"

namespace rlz::forms {

EntryField::EntryField(std::shared_ptr<CompositionKeeper> compositions, QWidget* parent)
    : QLineEdit(parent), compositions_(std::move(compositions)) {}

EntryField::Contents EntryField::contents() const {
  return {text(), selectionStart(), static_cast<int>(selectedText().size()), cursorPosition()};
}

void EntryField::restore(const Contents& contents) {
  if (text() != contents.text) show_unfiltered(contents.text);
  if (contents.selection_length == 0) {
    setCursorPosition(contents.cursor);
  } else if (contents.cursor == contents.selection_start) {
    // selected leftwards: the cursor stays at the start
    setSelection(contents.selection_start + contents.selection_length, -contents.selection_length);
  } else {
    setSelection(contents.selection_start, contents.selection_length);
  }
}

void EntryField::show_unfiltered(const QString& text) {
  const QValidator* kept = validator();
  setValidator(nullptr);
  setText(text);
  setValidator(kept);
}

QVariant EntryField::inputMethodQuery(Qt::InputMethodQuery query) const {
  // A line edit answers whether it takes an input method without asking the attribute, and the
  // input method goes by that answer alone.
  if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled)) return false;
  return QLineEdit::inputMethodQuery(query);
}

bool EntryField::event(QEvent* event) {
  // Sent while the field still has the focus, so that a composition can still be committed here.
  if (event->type() == QEvent::FocusAboutToChange) compositions_->focus_leaving(*this);
  return QLineEdit::event(event);
}

void EntryField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  select_on_release_ = event->reason() == Qt::MouseFocusReason;
}

void EntryField::focusOutEvent(QFocusEvent* event) {
  compositions_->focus_leaving(*this);
  QLineEdit::focusOutEvent(event);
}

void EntryField::inputMethodEvent(QInputMethodEvent* event) {
  if (!compositions_->admits(*this, *event)) {
    event->accept();
    return;
  }
  const Contents before = contents();
  compositions_->before(*this, *event);
  QLineEdit::inputMethodEvent(event);
  compositions_->after(*this, *event, before);
}

void EntryField::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  if (!typed.isEmpty() && std::none_of(typed.begin(), typed.end(), is_control_character)) {
    compositions_->typed_directly();
  }
  QLineEdit::keyPressEvent(event);
}

void EntryField::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  // The press has placed the cursor by then; a drag has made a selection of its own.
  if (std::exchange(select_on_release_, false) && !hasSelectedText()) selectAll();
}

}  // namespace rlz::forms
