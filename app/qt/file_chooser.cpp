#include "app/qt/file_chooser.h"

#include <QFileDialog>

namespace ovalune::app {

QString QtFileChooser::openFile(QWidget* parent, const QString& title, const QStringList& filters) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filters.join(";;"));
}

QString QtFileChooser::saveFile(QWidget* parent, const QString& title, const QStringList& filters) {
    return QFileDialog::getSaveFileName(parent, title, QString(), filters.join(";;"));
}

} // namespace ovalune::app
