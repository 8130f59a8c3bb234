#pragma once

#include <QWidget>

namespace rlz::bench {

// Closes `window` as soon as its first paint is done, so that a start-up measurement ends with
// the first picture of the window and nothing after it.
void close_when_painted(QWidget& window);

// Whether a window given to close_when_painted() has been painted.
[[nodiscard]] bool window_painted();

}  // namespace rlz::bench
