#pragma once
// File dialogs behind an interface, so tests can script the chosen names.

#include <QString>
#include <QStringList>

class QWidget;

namespace ovalune::app {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // An empty result means the user cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QStringList& filters) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QStringList& filters) = 0;
};

class QtFileChooser : public FileChooser {
public:
    QString openFile(QWidget* parent, const QString& title, const QStringList& filters) override;
    QString saveFile(QWidget* parent, const QString& title, const QStringList& filters) override;
};

// Answers with scripted names, then with "" (cancel).
class ScriptedFileChooser : public FileChooser {
public:
    QString openFile(QWidget*, const QString& title, const QStringList&) override { return next(title); }
    QString saveFile(QWidget*, const QString& title, const QStringList&) override { return next(title); }
    QStringList names;
    QStringList titles; // the titles the program asked with

private:
    QString next(const QString& title) {
        titles << title;
        return names.isEmpty() ? QString() : names.takeFirst();
    }
};

} // namespace ovalune::app
