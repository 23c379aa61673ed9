#pragma once
// The pane the main window draws itself: the welcome picture.

#include <QWidget>

namespace ovalune::app {

class WelcomePane : public QWidget {
    Q_OBJECT
public:
    explicit WelcomePane(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace ovalune::app
