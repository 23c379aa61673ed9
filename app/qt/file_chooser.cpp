#include "app/qt/file_chooser.h"

#include <QFileDialog>

namespace ovalune::app {

QString QtFileChooser::openFile(QWidget* parent, const QString& title, const QStringList& filters,
                                const QString& dir) {
    return QFileDialog::getOpenFileName(parent, title, dir, filters.join(";;"));
}

QString QtFileChooser::saveFile(QWidget* parent, const QString& title, const QStringList& filters,
                                const QString& dir) {
    return QFileDialog::getSaveFileName(parent, title, dir, filters.join(";;"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

} // namespace ovalune::app
