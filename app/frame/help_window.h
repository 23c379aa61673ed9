#pragma once
// The help window and what the Help menu and the dialogs' Help buttons call.
//
// One help window exists at a time. It is modeless: the user keeps it open beside the main window
// and the editors while working. Opened from a modal dialog it attaches itself to that dialog for as
// long as the dialog is open, so it stays usable, and returns to its owner afterwards.

#include "app/frame/help_topics.h"

#include <QMainWindow>
#include <QPointer>
#include <QTextBrowser>

#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QTextDocument;
class QTreeWidget;
class QTreeWidgetItem;

namespace ovalune {
class Prompt;
}

namespace ovalune::app {

class CommandTable;
class FileChooser;

// Reads help pages from the resources with the configured support addresses filled in.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner = nullptr);

    void showTopic(int context); // an unknown number shows the contents
    int currentContext() const;  // 0 while no help page is shown

    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        HelpBrowser* browser = nullptr;
        QTreeWidget* topicList = nullptr;
        QLineEdit* topicFilter = nullptr;
        QAction* backAction = nullptr;
        QAction* forwardAction = nullptr;
        QAction* contentsAction = nullptr;
    };
    const Widgets& widgets() const { return ui_; }

    // Shows the window for `asker`: above the open modal dialog while there is one (and back with its
    // owner once the dialog closes), else with the asker's window.
    void attachTo(QWidget* asker);

private slots:
    void returnToOwner();

private:
    void fillTopicList();
    void filterTopics(const QString& text);
    void sourceChanged(const QUrl& url);
    void topicActivated(QTreeWidgetItem* item);
    void reparent(QWidget* parent);

    Widgets ui_;
    QPointer<QWidget> owner_;
};

// Help menu and Help buttons. `parent` is the window asking (the main window or a dialog).
void showHelpContents(QWidget* parent);              // command 104
void showHelpTopic(int contextNumber, QWidget* parent); // Quick Tips, Help buttons
void showHelpOnHelp(QWidget* parent);                // command 105
HelpWindow* helpWindow();                            // the open help window, or nullptr

// The whole book as one document, in book order, for the PDF manual.
std::unique_ptr<QTextDocument> buildManualDocument();
bool writeManualPdf(const QString& path);

using ChooseSaveFile = std::function<QString(QWidget* parent, const QString& suggestedPath)>;
using OpenUrl = std::function<bool(const QUrl& url)>;

// Command 671: asks whether to get the PDF manual; on Yes asks where to save it, writes it from this
// help book (no network needed) and opens it. Empty callbacks use the file dialog and the desktop's
// default handler. Returns the path written, or an empty string.
QString offerManualPdf(QWidget* parent, Prompt& prompt, const ChooseSaveFile& chooseFile = {},
                       const OpenUrl& open = {});
// The same, asking for the file through the program's file chooser ("Save the Manual").
QString offerManualPdf(QWidget* parent, Prompt& prompt, FileChooser& files, const OpenUrl& open = {});

// Command 887: a new mail to the support address in the user's mail program.
bool openSupportMail(Prompt& prompt, const OpenUrl& open = {});

// The help commands: Contents, How to Use Help, the PDF manual, support mail and the Quick Tips.
void registerHelpCommands(CommandTable& commands, QWidget* parent, Prompt& prompt, FileChooser& files);

} // namespace ovalune::app
