#pragma once

class QApplication;

namespace ovalune::app {
int runProgram(QApplication& app);
}
