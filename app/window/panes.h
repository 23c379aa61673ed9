#pragma once
// The pane the main window draws itself: the welcome picture, and the way into the guided plan.

#include <QWidget>

#include <functional>

namespace ovalune::app {

class WelcomePane : public QWidget {
    Q_OBJECT
public:
    // `startGuide` runs the guided plan; the pane's button calls it.
    explicit WelcomePane(QWidget* parent = nullptr, std::function<void()> startGuide = {});

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace ovalune::app
