#pragma once

#include <QIcon>

namespace ovalune::app {

// The toolbar image `index` (0..23): the desktop theme's icon where one fits, else a drawn one.
QIcon toolbarIcon(int index);

// The program's own icon, the rendered sizes of app/resources/icons/ovalune.svg.
QIcon appIcon();

// The start-up picture of the welcome pane, drawn at the given size.
QPixmap welcomePicture(int side);

} // namespace ovalune::app
