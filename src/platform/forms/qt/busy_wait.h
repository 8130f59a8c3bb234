#pragma once

#include <QObject>

#include "platform/lang/server_wait.h"

namespace rlz::forms {

// The window while the process waits for a master's server, for as long as this lives: a busy
// cursor, the windows still drawn, and every key, click and close request taken away, so that
// nothing typed during the wait lands in a field afterwards.
class BusyWait : public QObject {
 public:
  BusyWait();
  ~BusyWait() override;
  BusyWait(const BusyWait&) = delete;
  BusyWait& operator=(const BusyWait&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void on(lang::WaitPhase phase);

  lang::ScopedWaitingHook hook_;
  bool waiting_ = false;
};

}  // namespace rlz::forms
