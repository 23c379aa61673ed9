#include "app/shell/main_window.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace ovalune::app {

int runProgram(QApplication& app) {
    QMainWindow w;
    w.setWindowTitle("Ovalune");
    w.setCentralWidget(new QLabel("Ovalune"));
    w.resize(800, 600);
    w.show();
    return app.exec();
}

} // namespace ovalune::app
