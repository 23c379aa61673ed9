#pragma once
// Windows that stay wholly on their screen: a figure or button past the screen's edge can be neither read
// nor reached, and a window opened at its usual size on a small screen would otherwise hang off it.

class QWidget;

namespace ovalune::app {

// Shrinks `window` (a top-level widget) to its screen's free area, frame included, and moves it inside.
// It never goes below the window's least size; that is the layout's to keep small enough.
void fitOnScreen(QWidget* window);

// Does the same each time `window` is shown.
void keepOnScreen(QWidget* window);

} // namespace ovalune::app
