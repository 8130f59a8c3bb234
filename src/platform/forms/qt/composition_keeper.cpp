#include "platform/forms/qt/composition_keeper.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace rlz::forms {

CompositionKeeper::CompositionKeeper() {
  settle_.setSingleShot(true);
  settle_.setInterval(0);
  QObject::connect(&settle_, &QTimer::timeout, [this] { just_committed_ = nullptr; });
}

bool CompositionKeeper::admits(const EntryField& field, const QInputMethodEvent& event) const {
  if (owner_ == &field) return true;
  if (!field.hasFocus()) return false;
  const bool bare_commit = event.preeditString().isEmpty() && !event.commitString().isEmpty();
  return !bare_commit || !stale_text_expected_;
}

void CompositionKeeper::before(EntryField& field, const QInputMethodEvent& event) {
  if (owner_ != nullptr || event.preeditString().isEmpty()) return;
  owner_ = &field;
  before_composition_ = field.contents();
  stale_text_expected_ = false;
}

void CompositionKeeper::after(EntryField& field, const QInputMethodEvent& event,
                              const EntryField::Contents& before) {
  if (owner_ != &field) return;
  if (!event.preeditString().isEmpty()) {
    // What a key typed on commits is the field's for good; a new composition begins after it.
    if (!event.commitString().isEmpty()) before_composition_ = field.contents();
    preedit_ = event.preeditString();
    return;
  }
  const bool cancelled = event.commitString().isEmpty();
  const bool refused = !cancelled && field.text() == before.text;
  end_composition();
  if (cancelled) stale_text_expected_ = true;
  if (cancelled || refused) {
    field.restore(before_composition_);
  } else {
    just_committed_ = &field;
    settle_.start();
  }
}

void CompositionKeeper::typed_directly() { stale_text_expected_ = false; }

void CompositionKeeper::focus_leaving(EntryField& field) {
  if (owner_ == &field) {
    // Asked while the field still has the focus, the input method commits into it.
    if (QGuiApplication::focusObject() == &field) QGuiApplication::inputMethod()->commit();
    if (owner_ == &field) {
      // It did not: what shows is what the operator meant to commit.
      QInputMethodEvent commit;
      commit.setCommitString(preedit_);
      QGuiApplication::sendEvent(&field, &commit);
    }
  }
  if (just_committed_ == &field) {
    just_committed_ = nullptr;
    stale_text_expected_ = true;
    QGuiApplication::inputMethod()->reset();
  }
}

void CompositionKeeper::end_composition() {
  owner_ = nullptr;
  preedit_.clear();
}

}  // namespace rlz::forms
