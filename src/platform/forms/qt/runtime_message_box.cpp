#include "platform/forms/qt/runtime_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <array>

#include "platform/forms/qt/runtime_message_text.h"

namespace rlz::forms {
namespace {

constexpr const char* kBoxName = "runtime-messages";
constexpr const char* kCountProperty = "message-count";
// Messages shown in the box; the rest are counted (every message also goes to standard error and
// the log).
constexpr int kMessagesShown = 3;
// Between the form's frame and the box's.
constexpr int kGap = 8;

// Hands the keyboard back to the form whenever the box it watches is activated: by a platform
// that activates every new window (the offscreen one does), or by a click into the box.
class KeyboardStaysWithForm : public QObject {
 public:
  KeyboardStaysWithForm(QWidget& box, QWidget& form) : QObject(&box), form_(&form) {
    box.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && form_) form_->activateWindow();
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> form_;
};

QString block_of(const lang::RuntimeMessage& message) {
  return RuntimeMessageText::words(message) + '\n' + RuntimeMessageText::details(message);
}

QMessageBox* open_box(QWidget& form) {
  for (auto* box : form.findChildren<QMessageBox*>(kBoxName, Qt::FindDirectChildrenOnly)) {
    if (box->isVisible()) return box;
  }
  return nullptr;
}

// Below the form, else to its right, its left or above it: the first place where the whole box
// is on the form's screen. Where none is, below, as far up as the screen's bottom lets it.
void place_beside(QMessageBox& box, const QWidget& form) {
  const QRect frame = form.frameGeometry();
  const QRect inner = form.geometry();
  const QSize outer = box.size() + (frame.size() - inner.size());
  const QScreen* screen =
      form.screen() != nullptr ? form.screen() : QGuiApplication::primaryScreen();
  const QRect room = screen->availableGeometry();
  const std::array<QPoint, 4> places = {
      QPoint(frame.left(), frame.bottom() + 1 + kGap),
      QPoint(frame.right() + 1 + kGap, frame.top()),
      QPoint(frame.left() - kGap - outer.width(), frame.top()),
      QPoint(frame.left(), frame.top() - kGap - outer.height()),
  };
  QPoint place = places.front();
  for (const QPoint& candidate : places) {
    if (room.contains(QRect(candidate, outer))) {
      place = candidate;
      break;
    }
  }
  if (!room.contains(QRect(place, outer)))
    place.setY(std::max(room.top(), room.bottom() + 1 - outer.height()));
  box.move(place);
}

void gather(QMessageBox& box, const lang::RuntimeMessage& message) {
  const int count = box.property(kCountProperty).toInt() + 1;
  box.setProperty(kCountProperty, count);
  if (count <= kMessagesShown) {
    box.setText(box.text() + "\n\n" + block_of(message));
  } else {
    box.setInformativeText(RuntimeMessageText::not_shown(count - kMessagesShown));
  }
}

}  // namespace

void show_runtime_message(QWidget& form, const lang::RuntimeMessage& message) {
  // One box gathers what comes while it is up: an event whose every file operation fails (say,
  // bulk creation while another window holds the master) shows one box, not hundreds.
  QMessageBox* box = open_box(form);
  if (box != nullptr) {
    gather(*box, message);
  } else {
    box = new QMessageBox(QMessageBox::Warning, form.windowTitle(), block_of(message),
                          QMessageBox::Ok, &form);
    box->setObjectName(kBoxName);
    box->setProperty(kCountProperty, 1);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);  // a message box is application-modal unless told otherwise
    // The operator goes on typing into the form; the box is read, and closed, with the mouse.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    new KeyboardStaysWithForm(*box, form);
    box->show();
  }
  box->adjustSize();
  place_beside(*box, form);
}

void show_opening_failure(const QString& title, const lang::RuntimeMessage& failure) {
  // Without a parent the box stands in the middle of the screen: the form is gone by now.
  QMessageBox box(QMessageBox::Critical, title,
                  block_of(failure) + '\n' + RuntimeMessageText::window_closes(), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void show_start_failure(const lang::RuntimeMessage& failure) {
  // The runtime's own words say what is wrong and what to do; the technical line adds nothing.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("RLZ630"),
                  QString::fromStdString(failure.detail) + '\n' + RuntimeMessageText::not_started(),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace rlz::forms
