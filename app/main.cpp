#include "app/frame/help_window.h"
#include "app/frame/icons.h"
#include "app/window/main_window.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace ovalune::app {
namespace {

int runProgram(QApplication& app) {
    app.setApplicationName("Ovalune");
    app.setOrganizationName("Ovalune");
    // The desktop entry's name, so the window is matched to its menu entry and icon.
    app.setDesktopFileName("io.github.ovalune.Ovalune");
    app.setWindowIcon(QIcon::fromTheme("io.github.ovalune.Ovalune", appIcon()));
    // The packaging writes the manual this way at build time, so the PDF in the package is the one the
    // Help menu would write.
    const QStringList arguments = app.arguments();
    if (const int manual = arguments.indexOf("--write-manual"); manual >= 0) {
        if (manual + 1 >= arguments.size()) {
            std::fputs("usage: ovalune --write-manual FILE.pdf\n", stderr);
            return 1;
        }
        return writeManualPdf(arguments[manual + 1]) ? 0 : 2;
    }
    MainWindow w(chooseWorkingDirectory(arguments), StartupSwitches::fromArguments(arguments));
    w.startUp();
    w.show();
    // For timing the start: leave as soon as the first frame has been painted.
    if (qEnvironmentVariableIsSet("OVALUNE_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}

} // namespace
} // namespace ovalune::app

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return ovalune::app::runProgram(app);
}
