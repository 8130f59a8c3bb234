/*
 * Turns a run-time message into translated sentences for the operator's box. Two independent
 * choices make the text: what happened follows from the kind, the operation and one special cause,
 * while the advice follows from the kind, the cause and finally the file status. In both the first
 * match wins, so the order of the tests is part of the result. Nothing is kept between calls, and
 * each string is translated when it is asked for.
 */
#include "platform/forms/qt/runtime_message_text.h"

#include <string_view>

#include "platform/lang/message_log.h"

namespace rlz::forms {
namespace {

using lang::FailureCause;
using lang::MessageKind;
using lang::RuntimeMessage;

// The match is exact: an operation spelt any other way is no change here and ends in the general
// sentence of what_happened.
bool is_change(std::string_view operation) {
  return operation == "WRITE" || operation == "REWRITE" || operation == "DELETE" ||
         operation == "COMMIT";
}

// START only positions within a file, but it stores nothing, so its failure is told as one of
// reading.
bool is_read(std::string_view operation) {
  return operation == "READ" || operation == "READ NEXT" || operation == "READ PREVIOUS" ||
         operation == "START";
}

}  // namespace

QString RuntimeMessageText::words(const RuntimeMessage& message) {
  return what_happened(message) + '\n' + what_to_do(message);
}

QString RuntimeMessageText::details(const RuntimeMessage& message) {
  return tr("Details: %1").arg(QString::fromStdString(message.technical()));
}

QString RuntimeMessageText::window_closes() { return tr("The window closes."); }

QString RuntimeMessageText::not_started() { return tr("The program does not start."); }

// tr() puts count in for %n and picks the plural form by it. The %1 stays in the translated text
// until arg() fills in the path.
QString RuntimeMessageText::not_shown(int count) {
  const std::filesystem::path log = lang::message_log_path();
  // With no log path there is no file to send the operator to, so the sentence names standard
  // error alone.
  if (log.empty())
    return tr("%n more message(s) not shown; all went to standard error.", nullptr, count);
  return tr("%n more message(s) not shown; all are in the log %1.", nullptr, count)
      .arg(QString::fromStdString(log.string()));
}

// A program error is answered before the file name is used, as its sentence names no file.
QString RuntimeMessageText::what_happened(const RuntimeMessage& message) {
  if (message.kind == MessageKind::kProgramError) return tr("The program met an internal error.");
  const QString file = QString::fromStdString(message.file);
  // OPEN and CLOSE are tested before the cause, so a CLOSE whose outcome is unknown still reads as
  // a file that could not be closed.
  if (message.operation == "OPEN") return tr("The file %1 could not be opened.").arg(file);
  if (message.operation == "CLOSE") return tr("The file %1 could not be closed.").arg(file);
  // This has to stand before is_change: a REWRITE with an unknown outcome would otherwise be
  // reported as not stored, although the server may have stored it.
  if (message.cause == FailureCause::kOutcomeUnknown) {
    return tr("It is not known whether this change was stored in %1: the server did not answer "
              "after it was sent. Look the code up to see what is stored.")
        .arg(file);
  }
  if (is_change(message.operation)) {
    return tr("The change could not be stored in %1: nothing of this click or Return was stored.")
        .arg(file);
  }
  if (is_read(message.operation)) return tr("The file %1 could not be read.").arg(file);
  return tr("An operation on the file %1 failed.").arg(file);
}

QString RuntimeMessageText::what_to_do(const RuntimeMessage& message) {
  const QString ask = tr("Note the details below and tell your administrator.");
  if (message.kind == MessageKind::kProgramError) return ask;
  // Each cause but kByStatus settles the advice alone, whatever the status: kServerUnreachable
  // with status 30 gives the network advice, not the one about a damaged file. Without a default
  // label, a compiler that checks enum switches can point out a cause added later and not handled
  // here.
  switch (message.cause) {
    case FailureCause::kMasterReplaced:
      return tr(
          "The master was changed or replaced while this window was open. Close this window "
          "and start it again.");
    case FailureCause::kChangedSinceRead:
      return tr(
          "Another window changed this record after you looked it up. Look the code up "
          "again, then make your change.");
    case FailureCause::kServerUnreachable:
      // A window that closes for it connects to nothing again.
      if (message.operation == "OPEN") {
        return tr(
            "The master's server could not be reached, or it broke the work off. Check the "
            "network and that the server is running, then start the window again.");
      }
      return tr(
          "The master's server could not be reached, or it broke the work off. Check the network "
          "and that the server is running, then try again; the window connects again by itself.");
    case FailureCause::kOutcomeUnknown:
      return tr(
          "The network or the master's server failed while the change was being stored. Check "
          "them; the window connects again by itself.");
    case FailureCause::kServerRefused:
      return tr(
          "The master's server refused this workstation: its login, its rights on the master's "
          "tables, or tables of the same names that are not this program's. Nothing was changed; "
          "ask your administrator.");
    case FailureCause::kServerClientMissing:
      return tr(
          "This workstation lacks the PostgreSQL client library (package libpq5) that the "
          "master's server needs. Ask your administrator to install it.");
    case FailureCause::kByStatus: break;
  }
  // Reached when the cause gives no advice of its own. Status 35, for example, leads to checking
  // the data directory, while a status not listed, such as 34, gets the same request to tell the
  // administrator as a program error.
  switch (message.status) {
    case 30:
    case 39:
      return tr(
          "The file is damaged or is not a master of this program, or the disk is full or "
          "failing; the file was left as it was. Check the free space on the disk; if that is "
          "not it, restore the master from a backup or ask your administrator.");
    case 31: return tr("The file name cannot be used. Check the directory that KKPATH.SET names.");
    case 35:
      return tr(
          "The file does not exist and could not be created. Check that the data directory "
          "(DATA, or the one that KKPATH.SET names) exists, that you may write in it and that "
          "the disk has free space.");
    case 37:
      return tr(
          "You may not change the file: it or its directory is read-only or belongs to "
          "someone else. Ask your administrator for write permission on both.");
    case 93:
      return tr("Another window or program is using the master. Wait a moment, then try again.");
    default: return ask;
  }
}

}  // namespace rlz::forms
