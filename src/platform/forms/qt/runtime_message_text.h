#pragma once

#include <QCoreApplication>
#include <QString>

#include "platform/lang/runtime_messages.h"

namespace rlz::forms {

// A run-time message in the operator's words, through Qt's translation: English here, the
// operator's language from the installed translation.
class RuntimeMessageText {
  Q_DECLARE_TR_FUNCTIONS(RuntimeMessageText)

 public:
  // What happened (and to which file), then what to do: one line each.
  static QString words(const lang::RuntimeMessage& message);
  // The technical facts, for the line below the words.
  static QString details(const lang::RuntimeMessage& message);
  // Said when the window closes because its file could not be opened.
  static QString window_closes();
  // Said when the program ends before its window opened.
  static QString not_started();
  // Said below the messages that a box gathered but does not show.
  static QString not_shown(int count);

 private:
  static QString what_happened(const lang::RuntimeMessage& message);
  static QString what_to_do(const lang::RuntimeMessage& message);
};

}  // namespace rlz::forms
