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
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QRect fits = fittedInto(QRect(window->pos(), window->size()), screen->availableGeometry(), frame,
                                  window->minimumSize());
    if (fits.size() != window->size())
        window->resize(fits.size());
    if (fits.topLeft() != window->pos())
        window->move(fits.topLeft());
}

QRect fittedInto(QRect wanted, QRect available, QSize frame, QSize minimum) {
    const QSize size = wanted.size().boundedTo(available.size() - frame).expandedTo(minimum);
    const QSize outer = size + frame;
    const int left =
        std::clamp(wanted.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width()));
    const int top =
        std::clamp(wanted.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height()));
    return {QPoint(left, top), size};
}

QPoint cascadedFrom(QPoint opener) {
    // Far enough down to leave the opener's menu bar and tool bar showing.
    return opener + QPoint(40, 64);
}

void keepOnScreen(QWidget* window) {
    window->installEventFilter(new OnScreenFilter(window));
}

} // namespace ovalune::app
