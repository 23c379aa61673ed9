#include "app/qt/on_screen.h"

#include <QEvent>
#include <QPoint>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ovalune::app {

namespace {

class OnScreenFilter : public QObject {
public:
    explicit OnScreenFilter(QWidget* window) : QObject(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* window = static_cast<QWidget*>(watched);
            if (!placed_ && !window->testAttribute(Qt::WA_Moved) && window->parentWidget())
                window->move(cascadedFrom(window->parentWidget()->window()->geometry().topLeft()));
            placed_ = true;
            fitOnScreen(window);
        }
        return false;
    }

private:
    bool placed_ = false;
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

QPoint cascadedFrom(QPoint opener) {
    // Far enough down to leave the opener's menu bar and tool bar showing.
    return opener + QPoint(40, 64);
}

void keepOnScreen(QWidget* window) {
    window->installEventFilter(new OnScreenFilter(window));
}

} // namespace ovalune::app
