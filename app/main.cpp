#include "app/shell/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return ovalune::app::runProgram(app);
}
