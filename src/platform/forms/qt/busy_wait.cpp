/*
 * Turns the phases of a server wait into what the operator sees. The hook reports each phase to
 * on(), which sets the cursor and an application-wide event filter at the beginning, keeps windows
 * painted while the wait goes on, and undoes both at the end.
 */
#include "platform/forms/qt/busy_wait.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>

namespace rlz::forms {
namespace {

bool is_operators(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close: return true;
    default: return false;
  }
}

}  // namespace

BusyWait::BusyWait() : hook_([this](lang::WaitPhase phase) { on(phase); }) {}

BusyWait::~BusyWait() {
  // A wait still open here would otherwise leave the override cursor set for the whole
  // application.
  if (waiting_) on(lang::WaitPhase::kEnds);
}

bool BusyWait::eventFilter(QObject* watched, QEvent* event) {
  if (is_operators(*event)) {
    // An ignored close event keeps the window open; returning true alone would stop only its
    // delivery.
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void BusyWait::on(lang::WaitPhase phase) {
  switch (phase) {
    case lang::WaitPhase::kBegins:
      waiting_ = true;
      QApplication::setOverrideCursor(Qt::WaitCursor);
      qApp->installEventFilter(this);
      [[fallthrough]];
    case lang::WaitPhase::kGoesOn:
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      break;
    case lang::WaitPhase::kEnds:
      // What the operator did meanwhile was held back: it comes now, and goes nowhere.
      QApplication::processEvents();
      // Removed only after the held-back input has been processed, or that input would reach the
      // fields.
      qApp->removeEventFilter(this);
      QApplication::restoreOverrideCursor();
      waiting_ = false;
      break;
  }
}

}  // namespace rlz::forms
