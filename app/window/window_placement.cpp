#include "app/window/window_placement.h"

#include <algorithm>

namespace ovalune::app {

QRect startPlacement(const std::optional<QRect>& saved, QSize firstStart, QRect available, QSize frame,
                     QSize minimum) {
    const QSize wanted = saved ? saved->size() : firstStart;
    const QSize size = wanted.boundedTo(available.size() - frame).expandedTo(minimum);
    const QSize outer = size + frame;
    // A first start takes the middle of the free area; a kept place stays where it was as far as it can.
    const QPoint at = saved ? saved->topLeft()
                            : available.topLeft() + QPoint((available.width() - outer.width()) / 2,
                                                           (available.height() - outer.height()) / 2);
    const int left = std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width()));
    const int top = std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height()));
    return {QPoint(left, top), size};
}

} // namespace ovalune::app
