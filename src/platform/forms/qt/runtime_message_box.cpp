#include "platform/forms/qt/runtime_message_box.h"

#include <QMessageBox>
#include <QString>

namespace rlz::forms {
namespace {

constexpr const char* kBoxName = "runtime-messages";
constexpr const char* kCountProperty = "message-count";
// Lines shown in the box; the rest are counted (every message also goes to standard error).
constexpr int kLinesShown = 8;

QMessageBox* open_box(QWidget& form) {
  for (auto* box : form.findChildren<QMessageBox*>(kBoxName, Qt::FindDirectChildrenOnly)) {
    if (box->isVisible()) return box;
  }
  return nullptr;
}

}  // namespace

void show_runtime_message(QWidget& form, std::string_view message) {
  const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
  // One box gathers what comes while it is up: an event whose every file operation fails (say,
  // bulk creation while another window holds the master) shows one box, not hundreds.
  if (QMessageBox* box = open_box(form)) {
    const int count = box->property(kCountProperty).toInt() + 1;
    box->setProperty(kCountProperty, count);
    if (count <= kLinesShown) {
      box->setText(box->text() + '\n' + text);
    } else {
      box->setInformativeText(QString("and %1 more (see standard error)").arg(count - kLinesShown));
    }
    return;
  }
  auto* box =
      new QMessageBox(QMessageBox::Warning, form.windowTitle(), text, QMessageBox::Ok, &form);
  box->setObjectName(kBoxName);
  box->setProperty(kCountProperty, 1);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);  // a message box is application-modal unless told otherwise
  box->show();
}

}  // namespace rlz::forms
