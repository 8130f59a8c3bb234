#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace rlz::forms {

// Takes what an edit puts into a field as if it were typed one character at a time: each
// character goes in, in the form the field holds it, while the field can still take it, and is
// refused with the system's beep when it cannot. A paste is thereby cut where typing would stop
// rather than dropped whole, and nothing is refused silently.
class TypingValidator : public QValidator {
 public:
  explicit TypingValidator(QLineEdit& field);

  State validate(QString& input, int& position) const final;

 protected:
  // The character as the field holds it; `character` is one character (see character_width).
  [[nodiscard]] virtual QString held_as(const QString& character) const = 0;
  // Whether the field can hold all of `text`.
  [[nodiscard]] virtual bool holds(const QString& text) const = 0;
  // Whether `text` is refused only for being too long: the field is full, and nothing after
  // the character that filled it goes in, as typing would stop there.
  [[nodiscard]] virtual bool too_long(const QString& /*text*/) const { return false; }
  // How many code units of `text` from `position` make one character as the field holds it: a
  // surrogate pair, or one unit.
  [[nodiscard]] virtual qsizetype character_width(const QString& text, qsizetype position) const;

 private:
  QString before_;  // what the field held before the edit being validated
};

}  // namespace rlz::forms
