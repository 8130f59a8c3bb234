#include "platform/forms/qt/runtime_message_box.h"

#include <QMessageBox>
#include <QString>

namespace rlz::forms {

void show_runtime_message(QWidget& form, std::string_view message) {
  auto* box = new QMessageBox(QMessageBox::Warning, form.windowTitle(),
                              QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())),
                              QMessageBox::Ok, &form);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);  // a message box is application-modal unless told otherwise
  box->show();
}

}  // namespace rlz::forms
