/*
 * Sends Qt's own messages, formatted by Qt's message pattern and in the local encoding, to
 * standard error as single lines.
 */
#include "platform/forms/qt/qt_message_output.h"

#include <unistd.h>

#include <QString>
#include <QtGlobal>

#include "platform/lang/process_hygiene.h"

namespace rlz::forms {
namespace {

void write_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QByteArray line = (qFormatLogMessage(type, context, message) + '\n').toLocal8Bit();
  lang::write_without_waiting(STDERR_FILENO,
                              {line.constData(), static_cast<std::size_t>(line.size())});
}

}  // namespace

// The runtime calls this before it creates QApplication, so start-up messages take this path too.
void send_qt_messages_without_waiting() { qInstallMessageHandler(write_qt_message); }

}  // namespace rlz::forms
