#pragma once
// File dialogs behind an interface, so tests can script the chosen names.

#include <QString>
#include <QStringList>

class QWidget;

namespace ovalune::app {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // An empty result means the user cancelled. The dialog opens in `dir` (empty: wherever the
    // platform chooses).
    virtual QString openFile(QWidget* parent, const QString& title, const QStringList& filters,
                             const QString& dir = {}) = 0;
    // Asks nothing about an existing file: the program asks its own question once the name is complete
    // (a suffix added), so replacing a file is asked about once. `dir` may end in a proposed file name.
    virtual QString saveFile(QWidget* parent, const QString& title, const QStringList& filters,
                             const QString& dir = {}) = 0;
};

class QtFileChooser : public FileChooser {
public:
    QString openFile(QWidget* parent, const QString& title, const QStringList& filters,
                     const QString& dir = {}) override;
    QString saveFile(QWidget* parent, const QString& title, const QStringList& filters,
                     const QString& dir = {}) override;
};

// Answers with scripted names, then with "" (cancel).
class ScriptedFileChooser : public FileChooser {
public:
    QString openFile(QWidget*, const QString& title, const QStringList&, const QString& dir = {}) override {
        return next(title, dir);
    }
    QString saveFile(QWidget*, const QString& title, const QStringList&, const QString& dir = {}) override {
        return next(title, dir);
    }
    QStringList names;
    QStringList titles; // the titles the program asked with
    QStringList dirs;   // the directories the dialogs would have opened in

private:
    QString next(const QString& title, const QString& dir) {
        titles << title;
        dirs << dir;
        return names.isEmpty() ? QString() : names.takeFirst();
    }
};

} // namespace ovalune::app
