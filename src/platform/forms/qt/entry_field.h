#pragma once

#include <QLineEdit>

namespace rlz::forms {

// A single-line field whose content is selected when a click brings the focus into it, as Tab
// does, so that typing replaces it: a full field (a code showing 0002) would otherwise take
// nothing. A later click, or a drag, places the cursor or selects as usual. Without the attribute
// Qt::WA_InputMethodEnabled it takes keys directly, also while an input method is on.
class EntryField final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

  [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool select_on_release_ = false;
};

}  // namespace rlz::forms
