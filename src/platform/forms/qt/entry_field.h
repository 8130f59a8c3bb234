#pragma once

#include <QLineEdit>
#include <QString>
#include <memory>

namespace rlz::forms {

class CompositionKeeper;

// A single-line field whose content is selected when a click brings the focus into it, as Tab
// does, so that typing replaces it: a full field (a code showing 0002) would otherwise take
// nothing. A later click, or a drag, places the cursor or selects as usual. Without the attribute
// Qt::WA_InputMethodEnabled it takes keys directly, also while an input method is on. What an input
// method composes in it is kept by the form's composition keeper.
class EntryField final : public QLineEdit {
 public:
  // What the operator sees of the field: text, selection and cursor.
  struct Contents {
    QString text;
    int selection_start = -1;
    int selection_length = 0;
    int cursor = 0;

    friend bool operator==(const Contents&, const Contents&) = default;
  };

  EntryField(std::shared_ptr<CompositionKeeper> compositions, QWidget* parent);

  [[nodiscard]] Contents contents() const;
  // Shows `contents` again as they were, neither refused nor cut.
  void restore(const Contents& contents);
  // Shows `text` as given, neither refused nor cut: what the program shows is no input.
  void show_unfiltered(const QString& text);

  [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::shared_ptr<CompositionKeeper> compositions_;
  bool select_on_release_ = false;
};

}  // namespace rlz::forms
