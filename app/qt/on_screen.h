#pragma once
// Windows that stay wholly on their screen: a figure or button past the screen's edge can be neither read
// nor reached, and a window opened at its usual size on a small screen would otherwise hang off it.

#include <QRect>
#include <QSize>

class QPoint;
class QWidget;

namespace ovalune::app {

// `wanted` (its frame's top-left and the size inside the frame) shrunk to the free area `available` and
// moved inside it as little as it can be, never below `minimum`; `frame` is what the frame adds to the size.
QRect fittedInto(QRect wanted, QRect available, QSize frame, QSize minimum);

// Shrinks `window` (a top-level widget) to its screen's free area, frame included, and moves it inside.
// It never goes below the window's least size; that is the layout's to keep small enough.
void fitOnScreen(QWidget* window);

// Does the same each time `window` is shown. A window with a parent that nothing has placed opens
// cascaded from its parent's top-left corner, below the parent's menu bar: a window manager that places
// new windows itself is not always there, and a tool window at the screen's corner would hide the menus
// that reach it and the program beneath.
void keepOnScreen(QWidget* window);

// Where a tool window opened from `opener` (its client area's top-left in screen coordinates) goes.
QPoint cascadedFrom(QPoint opener);

} // namespace ovalune::app
