/*
 * Shows the help book in one shared window and prints the same pages as a PDF manual. A single
 * HelpWindow lives behind a guarded pointer; showHelpTopic creates it on first use, attaches it to
 * the asker's window or to the modal dialog open at that moment, and then loads the page.
 * HelpBrowser answers help-folder addresses with page HTML from help_topics, so links between
 * pages and Back/Forward history stay inside the browser, while mail and web links go to the
 * desktop. The topic tree is built once in book order, follows the shown page through
 * sourceChanged, and is narrowed by the filter text. The manual joins every page's body into one
 * document with anchors renamed per page, then writes the PDF whole; registerHelpCommands binds
 * the Help menu commands to these functions.
 */
#include "app/frame/help_window.h"

#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/shell_rules.h"
#include "app/qt/file_chooser.h"
#include "app/qt/on_screen.h"
#include "app/qt/text.h"
#include "core/interaction/overwrite.h"
#include "core/interaction/prompt.h"
#include "core/model/file_util.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ovalune::app {
namespace {

// QPointer turns null when the window is deleted, whether with its parent or by deleteLater at
// quit, so showHelpTopic then builds a new one instead of using a freed window.
QPointer<HelpWindow> theHelpWindow;

const QString kHelpPrefix = QStringLiteral("/help/");

// The same test as contextOfUrl, but it returns the file name, so a page file that is in the
// folder but not in the table still loads.
QString fileOfUrl(const QUrl& url) {
    if (url.scheme() != QLatin1String("qrc") || !url.path().startsWith(kHelpPrefix))
        return {};
    return url.path().mid(kHelpPrefix.size());
}

// The window the help belongs to when no dialog is in the way: the asker's window, or, for a modal
// dialog, the window the dialog was opened from, which outlives it.
QWidget* homeWindowOf(QWidget* asker) {
    // A request from a modal dialog opened over another modal dialog over the main window climbs
    // twice and returns the main window; a non-modal window, or a modal one without a parent, ends
    // the climb.
    QWidget* w = asker ? asker->window() : nullptr;
    while (w && w->isModal() && w->parentWidget())
        w = w->parentWidget()->window();
    return w;
}

// "groups.html" gives "groups"; a name without a dot makes lastIndexOf return -1, and left(-1)
// returns the whole name.
QString stem(const QString& file) { return file.left(file.lastIndexOf(QLatin1Char('.'))); }

// One page of the manual: its body, with its anchors and links made unique within the whole book,
// since every page lands in the same document.
QString manualSection(const HelpTopic& topic) {
    QString html = helpTopicHtml(QLatin1String(topic.file));
    const QString own = stem(QLatin1String(topic.file));
    // Only the text between the body tag's closing '>' and the last </body> is kept; a page
    // lacking either tag is used whole.
    const qsizetype open = html.indexOf(QLatin1String("<body"));
    const qsizetype start = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open);
    const qsizetype end = html.lastIndexOf(QLatin1String("</body>"));
    if (start >= 0 && end > start)
        html = html.mid(start + 1, end - start - 1);

    // In-page links first, so the later rewrites never see an address twice.
    static const QRegularExpression name(QStringLiteral(R"re(<a name="([^"]+)")re"));
    // In groups.html, <a name="add" becomes <a name="groups--add", so two pages that each name an
    // anchor "add" no longer collide in the joined book.
    html.replace(name, QStringLiteral(R"(<a name="%1--\1")").arg(own));
    static const QRegularExpression inPage(QStringLiteral(R"re(href="#([^"]+)")re"));
    // In groups.html, href="#add" becomes href="#groups--add", which matches the anchor renamed
    // just above.
    html.replace(inPage, QStringLiteral(R"(href="#%1--\1")").arg(own));
    // A link such as href="accounts_tab.html#x" becomes href="#accounts_tab--x"; only page names
    // made of lowercase letters, digits and underscores match, and other links are left unchanged.
    static const QRegularExpression pageAndAnchor(QStringLiteral(R"re(href="([a-z0-9_]+)\.html#([^"]+)")re"));
    html.replace(pageAndAnchor, QStringLiteral(R"(href="#\1--\2")"));
    // A bare page link, e.g. href="groups.html", becomes href="#groups", which points to the
    // anchor placed before that page's first heading below.
    static const QRegularExpression page(QStringLiteral(R"re(href="([a-z0-9_]+)\.html")re"));
    html.replace(page, QStringLiteral(R"(href="#\1")"));

    // Each page starts on a new sheet, under an anchor the other pages' links point to.
    const qsizetype heading = html.indexOf(QLatin1String("<h1>"));
    if (heading >= 0)
        html.replace(heading, 4,
                     QStringLiteral(R"(<a name="%1"></a><h1 style="page-break-before: always">)").arg(own));
    return html;
}

} // namespace

// ---------------------------------------------------------------------------------------------

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(true);
    setOpenExternalLinks(true); // mail and web addresses go to the desktop's own programs
    // The default sheet applies to every page loaded into this document later, so pages need not
    // link the sheet themselves.
    document()->setDefaultStyleSheet(helpStyleSheet());
}

// Only HTML requests for the help folder are answered here, through helpTopicHtml, so each page
// arrives with its addresses filled in; images, other resources and all other addresses go to the
// base loader.
QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    const QString file = fileOfUrl(name);
    if (type == QTextDocument::HtmlResource && !file.isEmpty())
        return helpTopicHtml(file);
    return QTextBrowser::loadResource(type, name);
}

// ---------------------------------------------------------------------------------------------

HelpWindow::HelpWindow(QWidget* owner) : QMainWindow(owner, Qt::Window), owner_(owner) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Ovalune Help"));

    ui_.browser = new HelpBrowser;
    ui_.browser->setObjectName(QStringLiteral("helpBrowser"));

    ui_.topicFilter = new QLineEdit;
    ui_.topicFilter->setObjectName(QStringLiteral("topicFilter"));
    ui_.topicFilter->setPlaceholderText(QStringLiteral("Find a topic"));
    ui_.topicFilter->setClearButtonEnabled(true);

    ui_.topicList = new QTreeWidget;
    ui_.topicList->setObjectName(QStringLiteral("topicList"));
    ui_.topicList->setHeaderHidden(true);
    ui_.topicList->setColumnCount(1);
    ui_.topicList->setRootIsDecorated(true);
    ui_.topicList->setUniformRowHeights(true);
    // The tree is filled once; filterTopics later only hides and shows these items and never
    // rebuilds them.
    fillTopicList();

    auto* side = new QWidget;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(ui_.topicFilter);
    sideLayout->addWidget(ui_.topicList);

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(side);
    split->addWidget(ui_.browser);
    split->setStretchFactor(1, 1);
    // Starting widths in pixels for the topic side and the page; the stretch factor above gives
    // any extra width to the page.
    split->setSizes({330, 650});
    split->setChildrenCollapsible(false);
    setCentralWidget(split);

    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setObjectName(QStringLiteral("helpToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui_.backAction = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    ui_.backAction->setShortcut(QKeySequence::Back);
    ui_.backAction->setToolTip(QStringLiteral("Go back to the page you saw before"));
    // Off at first because the browser has no history yet; backwardAvailable and forwardAvailable
    // switch both actions from then on.
    ui_.backAction->setEnabled(false);
    ui_.forwardAction =
        bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    ui_.forwardAction->setShortcut(QKeySequence::Forward);
    ui_.forwardAction->setToolTip(QStringLiteral("Go forward again"));
    ui_.forwardAction->setEnabled(false);
    ui_.contentsAction =
        bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"));
    ui_.contentsAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    ui_.contentsAction->setToolTip(QStringLiteral("Show the contents of the help"));

    // Closes from the keyboard as the program's other windows do; where there is no window manager
    // (a bare X server or a kiosk) this is the only way out of the window.
    QAction* closeAction = bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Close"));
    // Escape works alongside the platform's own close shortcut.
    closeAction->setShortcuts({QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)});
    closeAction->setToolTip(QStringLiteral("Close the help window (Esc)"));
    connect(closeAction, &QAction::triggered, this, &QWidget::close);

    connect(ui_.backAction, &QAction::triggered, ui_.browser, &QTextBrowser::backward);
    connect(ui_.forwardAction, &QAction::triggered, ui_.browser, &QTextBrowser::forward);
    connect(ui_.contentsAction, &QAction::triggered, this, [this] { showTopic(help_context::Contents); });
    connect(ui_.browser, &QTextBrowser::backwardAvailable, ui_.backAction, &QAction::setEnabled);
    connect(ui_.browser, &QTextBrowser::forwardAvailable, ui_.forwardAction, &QAction::setEnabled);
    // Every page change, whether from a link, Back, Forward or showTopic, passes through
    // sourceChanged, which keeps the title and the tree selection in step with the page.
    connect(ui_.browser, &QTextBrowser::sourceChanged, this, &HelpWindow::sourceChanged);
    // Both a click and an activation open a page; topicActivated ignores the page already shown,
    // so a click followed by an activation loads it once.
    connect(ui_.topicList, &QTreeWidget::itemClicked, this, &HelpWindow::topicActivated);
    connect(ui_.topicList, &QTreeWidget::itemActivated, this, &HelpWindow::topicActivated);
    connect(ui_.topicFilter, &QLineEdit::textChanged, this, &HelpWindow::filterTopics);
    connect(ui_.topicFilter, &QLineEdit::returnPressed, this, [this] {
        // Enter opens the first topic the filter left, so a topic can be found without the mouse.
        for (QTreeWidgetItemIterator it(ui_.topicList); *it; ++it)
            if (!(*it)->isHidden() && (*it)->data(0, Qt::UserRole).toInt() != 0) {
                // Chapter headings store no context, so they read as 0 and are passed over; the
                // first visible page entry opens.
                topicActivated(*it);
                return;
            }
    });

    resize(1000, 680);
    keepOnScreen(this);
}

// Entries with an empty chapter become top-level items of their own; each run of entries sharing a
// chapter's text gets one bold heading. Headings only carry ItemIsEnabled, so they cannot be
// selected, and they store no context, which reads back as 0 everywhere the tree is searched.
void HelpWindow::fillTopicList() {
    QTreeWidgetItem* chapter = nullptr;
    QString chapterName;
    for (const HelpTopic& t : helpTopics()) {
        auto* item = new QTreeWidgetItem(QStringList(QLatin1String(t.title)));
        item->setData(0, Qt::UserRole, t.context);
        item->setToolTip(0, QLatin1String(t.title)); // long titles are cut short in a narrow list
        // The contents entry has an empty chapter, so it stands alone at the top.
        if (*t.chapter == '\0') {
            ui_.topicList->addTopLevelItem(item);
            continue;
        }
        if (!chapter || chapterName != QLatin1String(t.chapter)) {
            chapterName = QLatin1String(t.chapter);
            chapter = new QTreeWidgetItem(QStringList(chapterName));
            QFont bold = chapter->font(0);
            bold.setBold(true);
            chapter->setFont(0, bold);
            chapter->setFlags(Qt::ItemIsEnabled);
            ui_.topicList->addTopLevelItem(chapter);
        }
        chapter->addChild(item);
    }
    ui_.topicList->expandAll();
}

// An empty filter matches every title, because every text contains the empty string, so clearing
// the field shows everything again. Typing "mortgage", in any case, shows Mortgage, Mortgage
// Calculator and Accelerated Mortgage Payment Analysis under their chapters and hides chapters
// with no match.
void HelpWindow::filterTopics(const QString& text) {
    const QString wanted = text.trimmed();
    for (int i = 0; i < ui_.topicList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = ui_.topicList->topLevelItem(i);
        if (top->childCount() == 0) {
            top->setHidden(!top->text(0).contains(wanted, Qt::CaseInsensitive));
            continue;
        }
        // A chapter whose name matches shows all its pages; otherwise only the matching ones.
        const bool chapterMatches = top->text(0).contains(wanted, Qt::CaseInsensitive);
        bool any = false;
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem* child = top->child(j);
            const bool show = chapterMatches || child->text(0).contains(wanted, Qt::CaseInsensitive);
            child->setHidden(!show);
            any = any || show;
        }
        // A chapter with no page left showing is hidden, heading included.
        top->setHidden(!any);
    }
    // Keeps every heading open, so the matches are visible without clicking.
    ui_.topicList->expandAll();
}

void HelpWindow::showTopic(int context) {
    // Nothing else is updated here; setSource emits sourceChanged, which sets the title and the
    // tree selection.
    ui_.browser->setSource(helpTopicUrl(context));
}

int HelpWindow::currentContext() const {
    // 0 when the browser shows nothing from the help, as before the first page loads.
    return contextOfUrl(ui_.browser->source());
}

void HelpWindow::sourceChanged(const QUrl& url) {
    const HelpTopic* t = findHelpTopic(contextOfUrl(url));
    // After a link to groups.html the title gains " - Groups"; an address outside the help keeps
    // the plain title and leaves the tree as it was.
    setWindowTitle(t ? QStringLiteral("Ovalune Help - ") + QLatin1String(t->title) : QStringLiteral("Ovalune Help"));
    if (!t)
        return;
    for (QTreeWidgetItemIterator it(ui_.topicList); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == t->context) {
            // Blocks the tree's signals while the selection is changed from code, so following the
            // page triggers no tree handlers.
            const QSignalBlocker block(ui_.topicList);
            ui_.topicList->setCurrentItem(*it);
            ui_.topicList->scrollToItem(*it);
            break;
        }
}

void HelpWindow::topicActivated(QTreeWidgetItem* item) {
    const int context = item ? item->data(0, Qt::UserRole).toInt() : 0;
    // Headings give 0 and are ignored; choosing the page already shown does nothing.
    if (context != 0 && context != currentContext())
        showTopic(context);
}

// setParent hides a widget, so the geometry and visibility are saved first and restored
// afterwards; the early return spares a window already under this parent from the hide and show.
void HelpWindow::reparent(QWidget* parent) {
    if (parentWidget() == parent)
        return;
    const QRect where = geometry();
    const bool visible = isVisible();
    // Qt::Window keeps it a top-level window of its own rather than a child drawn inside the new
    // parent.
    setParent(parent, Qt::Window);
    setGeometry(where);
    if (visible)
        show();
}

void HelpWindow::attachTo(QWidget* asker) {
    // A null asker, or one without a window, keeps the previous owner.
    if (QWidget* home = homeWindowOf(asker))
        owner_ = home;
    // A modal dialog blocks every window that is not its own, so while one is open the help window
    // has to belong to it.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) {
        reparent(modal);
        // Qt::UniqueConnection keeps repeated help requests from the same dialog from connecting
        // returnToOwner more than once. Only a QDialog is connected; another kind of modal widget
        // keeps the help window until a later attachTo moves it.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            connect(dialog, &QDialog::finished, this, &HelpWindow::returnToOwner, Qt::UniqueConnection);
        return;
    }
    // With no modal dialog open, the help window goes back under its owner, or stays there.
    reparent(owner_);
}

// Runs when a dialog the help window was lent to finishes. It disconnects from that dialog, so a
// reused dialog does not call it again later, and moves the window back to its owner, so deleting
// the dialog does not delete the help window with it as a child.
void HelpWindow::returnToOwner() {
    if (auto* dialog = qobject_cast<QDialog*>(sender()))
        disconnect(dialog, &QDialog::finished, this, &HelpWindow::returnToOwner);
    reparent(owner_);
}

// ---------------------------------------------------------------------------------------------

HelpWindow* helpWindow() { return theHelpWindow; }

void showHelpTopic(int contextNumber, QWidget* parent) {
    if (!theHelpWindow) {
        // The first owner is the asker's home window. With a null parent the window has none, so
        // it is deleted at quit, since no owner window would take it down.
        theHelpWindow = new HelpWindow(homeWindowOf(parent));
        if (!parent && qApp)
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, theHelpWindow.data(), &QObject::deleteLater);
    }
    // Each request reattaches the window, so one made inside a modal dialog moves it onto that
    // dialog before it is shown.
    theHelpWindow->attachTo(parent);
    theHelpWindow->showTopic(contextNumber);
    theHelpWindow->show();
    // raise and activateWindow bring a window that is already open to the front.
    theHelpWindow->raise();
    theHelpWindow->activateWindow();
}

void showHelpContents(QWidget* parent) { showHelpTopic(help_context::Contents, parent); }

void showHelpOnHelp(QWidget* parent) { showHelpTopic(help_context::UsingHelp, parent); }

// ---------------------------------------------------------------------------------------------

std::unique_ptr<QTextDocument> buildManualDocument() {
    // The title page comes first, then every page in book order; manualSection makes each page's
    // first heading start a new sheet.
    const SupportAddresses where = supportAddresses();
    // Empty lines of a large font set the title down the sheet; paragraph margins and cell heights
    // did not move it in the text layout.
    QString html = QStringLiteral("<html><head><title>Ovalune User's Manual</title></head><body>"
                                  "<p class=\"manual-space\">&nbsp;</p><p class=\"manual-space\">&nbsp;</p>"
                                  "<p class=\"manual-title\">Ovalune</p>"
                                  "<p class=\"manual-subtitle\">User's Manual</p>"
                                  "<p class=\"manual-note\">This manual holds the pages of the program's help, "
                                  "one after another. Within the program, press F1 to open them.</p>"
                                  "<p class=\"manual-note\">Latest edition: %1<br>Support: %2</p>")
                       .arg(where.manualUrl.toHtmlEscaped(), where.supportMail.toHtmlEscaped());
    for (const HelpTopic& t : helpTopics())
        html += manualSection(t);
    html += QStringLiteral("</body></html>");

    // The caller owns the document; writeManualPdf drops it once it is printed.
    auto doc = std::make_unique<QTextDocument>();
    // Set before setHtml, because a default sheet only applies to HTML set after it.
    doc->setDefaultStyleSheet(helpStyleSheet());
    doc->setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Ovalune User's Manual"));
    doc->setHtml(html);
    return doc;
}

bool writeManualPdf(const QString& path) {
    std::unique_ptr<QTextDocument> doc = buildManualDocument();
    QByteArray pdf;
    {
        // The buffer writes into pdf; the writer and the buffer are destroyed at the end of this
        // block, before pdf is checked.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Letter, portrait, with 15 mm margins on each side; a refused layout returns false before
        // anything is printed.
        if (!writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                              QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter)))
            return false;
        writer.setTitle(QStringLiteral("Ovalune User's Manual"));
        writer.setCreator(QStringLiteral("Ovalune"));
        // 300 dots per inch.
        writer.setResolution(300);
        doc->print(&writer);
    }
    // QPdfWriter reports no failure of its own, so the book is made in memory and put in place whole:
    // a full disk gives a refusal, never a cut file that is then offered as the manual.
    if (pdf.isEmpty())
        return false;
    // The whole PDF goes to writeFileAtomically in one call, and its result is returned.
    return writeFileAtomically(pathBytes(path), std::vector<uint8_t>(pdf.begin(), pdf.end()));
}

// Returns the saved path, or an empty string when the user answers No, cancels the file chooser,
// refuses the overwrite, or the write fails. When no viewer opens the file, the path is still
// returned, because the file exists.
QString offerManualPdf(QWidget* parent, Prompt& prompt, const ChooseSaveFile& chooseFile, const OpenUrl& open) {
    if (prompt.question("Do you wish to download the PDF version of the manual now?", "PDF Manual",
                        Buttons::YesNo, Icon::Question) != Answer::Yes)
        return {};

    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString suggested = QDir(folder).filePath(QStringLiteral("Ovalune Manual.pdf"));
    // A chooseFile given by the caller, such as the FileChooser overload, replaces the Qt dialog.
    // The Qt dialog is told not to ask about overwriting because mayOverwrite asks next, so the
    // user is asked once.
    const QString path = chooseFile ? chooseFile(parent, suggested)
                                    : QFileDialog::getSaveFileName(parent, QStringLiteral("Save the Manual"),
                                                                   suggested, QStringLiteral("PDF Files (*.pdf)"),
                                                                   nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty() || !mayOverwrite(pathBytes(path), prompt))
        return {};

    if (!writeManualPdf(path)) {
        prompt.message(messageBytes(QStringLiteral("Cannot write the manual to %1.").arg(QDir::toNativeSeparators(path))),
                       "FILE ERROR", Icon::Error);
        return {};
    }
    const QUrl url = QUrl::fromLocalFile(path);
    // The file is there even when no viewer opens it; the user is told where to find it.
    if (!(open ? open(url) : QDesktopServices::openUrl(url)))
        prompt.message(messageBytes(QStringLiteral("There is a problem opening up the default browser.\n"
                                                   "The manual was saved as %1.")
                                        .arg(QDir::toNativeSeparators(path))),
                       "Browser Error", Icon::Error);
    return path;
}

// Adapts a FileChooser to the chooser form above, with the same title, suggested name and PDF
// filter.
QString offerManualPdf(QWidget* parent, Prompt& prompt, FileChooser& files, const OpenUrl& open) {
    return offerManualPdf(
        parent, prompt,
        [&files](QWidget* owner, const QString& suggested) {
            return files.saveFile(owner, QStringLiteral("Save the Manual"), {QStringLiteral("PDF Files (*.pdf)")},
                                  suggested);
        },
        open);
}

bool openSupportMail(Prompt& prompt, const OpenUrl& open) {
    // The address comes from supportAddresses on each call, so environment overrides apply; an
    // open function given by the caller replaces the desktop services.
    const QUrl url(QStringLiteral("mailto:") + supportAddresses().supportMail);
    if (open ? open(url) : QDesktopServices::openUrl(url))
        return true;
    prompt.message("There is a problem opening up you Email program.", "Email Error", Icon::Error);
    return false;
}

// The lambdas capture prompt and files by reference, so both must outlive any command in the table
// that may still run.
void registerHelpCommands(CommandTable& commands, QWidget* parent, Prompt& prompt, FileChooser& files) {
    commands.add(cmd::HelpContents, [parent] { showHelpContents(parent); });
    commands.add(cmd::HelpOnHelp, [parent] { showHelpOnHelp(parent); });
    commands.add(cmd::ManualPdf, [parent, &prompt, &files] { offerManualPdf(parent, prompt, files); });
    commands.add(cmd::MailSupport, [&prompt] { openSupportMail(prompt); });
    // Quick tips take consecutive command numbers from QuickTipFirst, one per tip in quickTips
    // order; each lambda copies its tip's topic when registered and opens that help page.
    for (std::size_t i = 0; i < quickTips().size(); ++i)
        commands.add(cmd::QuickTipFirst + static_cast<int>(i),
                     [parent, topic = quickTips()[i].topic] { showHelpTopic(topic, parent); });
}

} // namespace ovalune::app
