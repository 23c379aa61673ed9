#include "app/window/window_placement.h"

#include "app/qt/on_screen.h"

namespace ovalune::app {

QRect startPlacement(const std::optional<QRect>& saved, QSize firstStart, QRect available, QSize frame,
                     QSize minimum) {
    // A kept place stays where it was as far as it can; a first start takes the middle of the free area.
    if (saved)
        return fittedInto(*saved, available, frame, minimum);
    QRect r = fittedInto(QRect(available.topLeft(), firstStart), available, frame, minimum);
    r.moveTopLeft(available.topLeft() + QPoint((available.width() - r.width() - frame.width()) / 2,
                                               (available.height() - r.height() - frame.height()) / 2));
    return fittedInto(r, available, frame, minimum);
}

} // namespace ovalune::app
