#include "app/shell/panes.h"

#include "app/shell/icons.h"

#include <QPainter>

#include <algorithm>

namespace ovalune::app {

WelcomePane::WelcomePane(QWidget* parent) : QWidget(parent) { setMinimumSize(200, 200); }

void WelcomePane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int side = std::min(width(), height());
    p.drawPixmap((width() - side) / 2, (height() - side) / 2, welcomePicture(side));
}

} // namespace ovalune::app
