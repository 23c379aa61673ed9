#include "app/qt/on_screen.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ovalune::app {

namespace {

class OnScreenFilter : public QObject {
public:
    explicit OnScreenFilter(QWidget* window) : QObject(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent())
            fitOnScreen(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void fitOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen || !window->isWindow())
        return;
    // The frame is known only once the window has been shown; before that it counts as none.
    const QRect avail = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QSize fits = (avail.size() - frame).boundedTo(window->size()).expandedTo(window->minimumSize());
    if (fits != window->size())
        window->resize(fits);
    const QSize outer = window->size() + frame;
    const int left =
        std::clamp(window->x(), avail.left(), std::max(avail.left(), avail.right() + 1 - outer.width()));
    const int top =
        std::clamp(window->y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - outer.height()));
    if (left != window->x() || top != window->y())
        window->move(left, top);
}

void keepOnScreen(QWidget* window) {
    window->installEventFilter(new OnScreenFilter(window));
}

} // namespace ovalune::app
