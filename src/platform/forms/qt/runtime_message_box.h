#pragma once

#include <QString>
#include <QWidget>

#include "platform/lang/runtime_messages.h"

namespace rlz::forms {

// Shows a run-time message in a box below or beside the form, never over its fields, without
// waiting for the operator and without taking the keyboard from the form: the event that raised
// it, the event loop and the operator's typing go on while the box is up. One box gathers what
// comes while it is up.
void show_runtime_message(QWidget& form, const lang::RuntimeMessage& message);

// Says why the form closed while it was opening, and waits until the operator has read it.
void show_opening_failure(const QString& title, const lang::RuntimeMessage& failure);

// Says why the program could not start (its settings could not be used) before there is any
// form, and waits until the operator has read it: a window started from the menu has no
// terminal to say it on.
void show_start_failure(const lang::RuntimeMessage& failure);

}  // namespace rlz::forms
