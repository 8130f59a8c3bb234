#pragma once

#include <QInputMethodEvent>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "platform/forms/qt/entry_field.h"

namespace rlz::forms {

// Keeps what an input method composes to the field it began in, for all fields of a form.
//
// Input methods deliver to whatever has the focus when their text arrives: ibus commits a
// composition again, or a part of it, after the focus has moved on, and commits text that was
// cancelled when asked to commit later. So a composition that began over a selection, and was
// cancelled or refused, gives the field back as it was before it began (the selection included);
// a focus change commits a composition into its own field first; and text that arrives where no
// composition is showing, after a composition ended without the input method's own commit, is
// stored nowhere until the operator types or composes again.
class CompositionKeeper {
 public:
  CompositionKeeper();

  // Whether `field` is to take what `event` delivers.
  [[nodiscard]] bool admits(const EntryField& field, const QInputMethodEvent& event) const;
  // Around the field's own handling of an event it admits; `before` is what it showed then.
  void before(EntryField& field, const QInputMethodEvent& event);
  void after(EntryField& field, const QInputMethodEvent& event, const EntryField::Contents& before);

  // A character key reached a field directly: the input method is passing keys on.
  void typed_directly();
  // The focus is leaving `field`.
  void focus_leaving(EntryField& field);

 private:
  void end_composition();

  QPointer<EntryField> owner_;  // the field where a composition is showing
  EntryField::Contents before_composition_;
  QString preedit_;
  // A composition ended that the input method may still deliver (cancelled, or committed by a
  // focus change).
  bool stale_text_expected_ = false;
  // The field where a composition has just been committed, until the event loop turns again: a
  // focus change commits before it tells the field that the focus leaves.
  QPointer<EntryField> just_committed_;
  QTimer settle_;
};

}  // namespace rlz::forms
