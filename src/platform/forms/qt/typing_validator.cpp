#include "platform/forms/qt/typing_validator.h"

#include <QApplication>
#include <algorithm>

namespace rlz::forms {
namespace {

// An edit as the text before and after it shows it: the characters between a common start and a
// common end were replaced by `inserted`, which ends at the cursor when it was typed or pasted.
struct Edit {
  QString kept_start;
  QString inserted;
  QString kept_end;
};

Edit find_edit(const QString& before, const QString& after, qsizetype cursor) {
  cursor = std::clamp<qsizetype>(cursor, 0, after.size());
  qsizetype end = 0;
  while (end < before.size() && end < after.size() - cursor &&
         before[before.size() - 1 - end] == after[after.size() - 1 - end]) {
    ++end;
  }
  qsizetype start = 0;
  while (start < before.size() - end && start < after.size() - end &&
         before[start] == after[start]) {
    ++start;
  }
  return {after.left(start), after.mid(start, after.size() - end - start), after.right(end)};
}

}  // namespace

qsizetype TypingValidator::character_width(const QString& text, qsizetype position) const {
  return text[position].isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
}

TypingValidator::TypingValidator(QLineEdit& field) : QValidator(&field), before_(field.text()) {
  connect(&field, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

QValidator::State TypingValidator::validate(QString& input, int& position) const {
  // What the field holds unedited is the program's, which Return must still report.
  if (input == before_ || holds(input)) return Acceptable;

  const Edit edit = find_edit(before_, input, position);
  QString taken = edit.kept_start;
  bool refused = false;
  for (qsizetype next = 0; next < edit.inserted.size();) {
    const qsizetype width = character_width(edit.inserted, next);
    const QString held = held_as(edit.inserted.mid(next, width));
    if (holds(taken + held + edit.kept_end)) {
      taken += held;
    } else {
      refused = true;
      if (too_long(taken + held + edit.kept_end)) break;
    }
    next += width;
  }
  const QString result = taken + edit.kept_end;
  // A deletion that leaves what the field cannot hold (the point between too many digits) is
  // refused as a whole, as is an edit of which nothing got in: what it would have replaced (a
  // selection) stays, for only what the field takes replaces anything.
  const bool nothing_inserted = !edit.inserted.isEmpty() && taken.size() == edit.kept_start.size();
  const bool nothing_taken = !holds(result) || result == before_ || nothing_inserted;
  if (refused || nothing_taken) QApplication::beep();
  if (nothing_taken) return Invalid;
  input = result;
  position = static_cast<int>(taken.size());
  return Acceptable;
}

}  // namespace rlz::forms
