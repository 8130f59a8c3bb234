// Linked with the program's own main (src/shell/main.cpp) into rlz630_startup: the program starts
// exactly as rlz630 does, with no option of its own, and ends as soon as its form has been opened
// and first painted, as the baseline window does with --exit-when-shown.
//
// A form that closes before it is painted (the master could not be opened) measured nothing: the
// process then fails, so that a timing of it is refused.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>
#include <cstdlib>

#include "close_when_painted.h"
#include "platform/forms/qt/form_window.h"

namespace {

constexpr int kFormNeverPainted = 3;

// Hands the form's window to close_when_painted() as it is shown, before its first paint.
class FormWatcher final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* form = dynamic_cast<rlz::forms::FormWindow*>(watched)) {
        qApp->removeEventFilter(this);
        rlz::bench::close_when_painted(*form);
      }
    }
    return false;
  }
};

void fail_unless_painted() {
  if (rlz::bench::window_painted()) return;
  std::fputs("rlz630_startup: the form closed before it was painted\n", stderr);
  std::_Exit(kFormNeverPainted);
}

// Runs as the application is created by the program's main.
void watch_for_the_form() {
  qApp->installEventFilter(new FormWatcher(qApp));
  std::atexit(fail_unless_painted);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watch_for_the_form)
