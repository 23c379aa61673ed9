#pragma once
// Where the main window opens: where it was last left, or at its first-start size in the middle of the
// screen, and in either case wholly inside the screen's free area. A window kept from a larger screen
// would otherwise open with its buttons and right-hand columns out of reach.

#include <QRect>
#include <QSize>

#include <optional>

namespace ovalune::app {

// The window's geometry as move() and resize() take it: the top-left of its frame and the size inside
// the frame. `frame` is what the frame adds to the size (none before the window is first shown);
// `minimum` is the least size the window's layout allows, which wins over a screen smaller than it.
QRect startPlacement(const std::optional<QRect>& saved, QSize firstStart, QRect available, QSize frame,
                     QSize minimum);

} // namespace ovalune::app
