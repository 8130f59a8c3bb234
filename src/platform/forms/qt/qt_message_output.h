#pragma once

namespace rlz::forms {

// Qt's own warnings go to standard error as the runtime's messages do: never waiting for a pipe
// that nobody reads.
void send_qt_messages_without_waiting();

}  // namespace rlz::forms
