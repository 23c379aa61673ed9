#include "app/window/panes.h"

#include "app/frame/icons.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ovalune::app {

WelcomePane::WelcomePane(QWidget* parent, std::function<void()> startGuide) : QWidget(parent) {
    setMinimumSize(200, 200);
    if (!startGuide)
        return;
    // A first start offers the short way to a plan: a few questions instead of a dozen editors.
    auto* guide = new QPushButton("Start a Plan With the &Guide...", this);
    guide->setObjectName("startGuide");
    QObject::connect(guide, &QPushButton::clicked, this, [startGuide] { startGuide(); });
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(guide, 0, Qt::AlignHCenter);
}

void WelcomePane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int side = std::min(width(), height());
    p.drawPixmap((width() - side) / 2, (height() - side) / 2, welcomePicture(side));
}

} // namespace ovalune::app
