// The help book and its window: every number the program opens has its page, every page reads as
// its title says, every link leads somewhere, the window behaves as one modeless window, and the
// PDF manual comes out of the same pages.

#include "app/qt/file_chooser.h"
#include "app/frame/help_window.h"
#include "core/interaction/prompt.h"
#include "../core/full_disk.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

using namespace ovalune;
using namespace ovalune::app;

namespace {

// Each Link records the page an href was found on and its target text as written in the HTML.
struct Link {
    QString page;   // the page the link is on
    QString target; // href as written
};

// Every href="..." in the page's HTML is collected, including an empty one, since [^"]* matches
// nothing. Links inside comments or scripts would be collected as well, because this is a plain
// text scan.
QList<Link> linksOf(const QString& page) {
    QList<Link> links;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (auto m = href.globalMatch(helpTopicHtml(page)); m.hasNext();)
        links.append({page, m.next().captured(1)});
    return links;
}

// The names of all <a name="..."> anchors on a page. Empty names are skipped because the pattern
// needs at least one character, and duplicate names collapse in the set.
QSet<QString> anchorsOf(const QString& page) {
    QSet<QString> names;
    static const QRegularExpression name(QStringLiteral("<a name=\"([^\"]+)\""));
    for (auto m = name.globalMatch(helpTopicHtml(page)); m.hasNext();)
        names.insert(m.next().captured(1));
    return names;
}

// Example: for "<h1> Loan </h1>", a = 0 and b = 10, so mid(4, 6) gives " Loan ", which is trimmed
// to "Loan". When either tag is missing, the result is an empty string.
QString between(const QString& html, const QString& open, const QString& close) {
    const qsizetype a = html.indexOf(open);
    const qsizetype b = a < 0 ? -1 : html.indexOf(close, a + open.size());
    return b < 0 ? QString() : html.mid(a + open.size(), b - a - open.size()).trimmed();
}

// Keeps an environment variable as it was before a test changed it.
class EnvGuard {
public:
    // had_ separates a variable that was unset from one set to an empty value, since qgetenv
    // returns an empty array for both cases.
    explicit EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
    ~EnvGuard() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is stored, so the name must outlive the guard; the tests pass string
    // literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

class TestHelp : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and deletes the one shared help window, so the next test starts without
    // one; showHelp* calls create it again when needed.
    void cleanup() { delete helpWindow(); }

    void contextNumbersOpenTheirPages_data();
    void contextNumbersOpenTheirPages();
    void everyPageRendersUnderItsTitle();
    void everyResourcePageIsInTheBook();
    void contentsLinksToEveryPage();
    void internalLinksResolve();
    void outsideLinksAreTheProjectsOwn();
    void supportAddressesHaveDefaultsAndOverrides();
    void pagesShowTheConfiguredAddresses();

    void unknownNumberShowsContents();
    void oneWindowWithBackForwardAndContents();
    void escapeOrCloseKeysCloseTheWindow();
    void topicListFollowsAndOpensPages();
    void filterNarrowsTheTopicList();
    void helpStaysUsableAboveAModalDialog();

    void manualPdfIsWritten();
    void manualOnAFullDiskIsRefusedAndLeavesNoFile();
    void manualPdfOfferedOnlyOnYes();
    void manualPdfWrittenOpenedAndReported();
    void manualPdfThroughTheFileChooser();
    void supportMailOpensOrReports();

    void screenshot();
};

// The numbers the menus and dialogs open, with the page each must show. Numbers below 1600 are the
// program's long-standing ones (Quick Tips commands 776..786 and the Help buttons of the dialogs).
void TestHelp::contextNumbersOpenTheirPages_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("title");
    // who names the data row in the test output, context is the number a menu or dialog asks for,
    // and title is the page that number must open.
    const struct {
        const char* who;
        int context;
        const char* title;
    } rows[] = {
        {"776 Importing Account Data", 1542, "Importing Account Data From Delimited Files"},
        {"777 Exporting Account Data", 1543, "Exporting Results to Delimited Files"},
        {"778 Graph Functionality", 1544, "Graph Functionality"},
        {"779 Accounts Folder", 1553, "The Accounts Tab"},
        {"780 Results Folder", 1554, "Reading the Results Tab"},
        {"781 Summary Folder", 1557, "The Summary Tab"},
        {"782 Asset Allocation Withdrawals", 1576, "Asset Allocation Withdrawals"},
        {"783 Minimum Required Distribution", 1574, "Minimum Required Distributions"},
        {"784 Printing Reports", 1575, "Printing Reports"},
        {"785 Section 529", 1577, "Section 529 College Investment Plans"},
        {"786 Lighter Banding", 1584, "Lighter Banding"},
        {"results pane Help", 515, "Working in the Results Tab"},
        {"Initial Values Help", 517, "Initial Values"},
        {"mortgage calculator Help", 1536, "Mortgage Calculator"},
        {"refinance Help", 1537, "Refinance Analysis"},
        {"trade-off Help", 1540, "Trade-Off Analysis"},
        {"accelerated payment Help", 1555, "Accelerated Mortgage Payment Analysis"},
        {"taxes/inflation Help", 1556, "Taxes, Inflation and Your Investment"},
        {"effective rate Help", 1558, "Effective Yearly Rate Calculator"},
        {"Report Options Help", 1559, "Report Options"},
        {"asset allocation options Help", 1571, "Asset Allocation Withdrawal Options"},
        {"Preferences and MRD options Help", 1572, "Preferences and Distribution Options"},
        {"life expectancy table Help", 1573, "Life Expectancy Tables"},
        {"budget Help", 1585, "Budgets"},
        {"104 contents", 1600, "Contents"},
        {"105 help on help", 1601, "Using the Help Window"},
        {"getting started", 1602, "Getting Started"},
        {"main window", 1603, "The Main Window"},
        {"scenario files", 1604, "Scenario Files"},
        {"event list Help", 1605, "The Scenario Tab"},
        {"withdrawal Help", 1606, "Withdrawal"},
        {"deposit Help", 1607, "Deposit"},
        {"transfer Help", 1608, "Transfer"},
        {"fundamentals Help", 1609, "Fundamentals"},
        {"loan Help", 1610, "Loan"},
        {"credit card Help", 1611, "Credit Card Debt"},
        {"mortgage Help", 1612, "Mortgage"},
        {"Account Information Help", 1613, "Account Information"},
        {"Groups Help", 1614, "Groups"},
        {"accounts files", 1615, "Accounts Files"},
        {"projection", 1616, "How the Projection Works"},
        {"red flags", 1617, "Red Flags"},
        {"reports window Help", 1618, "Reports"},
        {"inflation calculator Help", 1619, "Inflation Calculator"},
        {"calculators", 1620, "Calculators"},
        {"menus", 1621, "Menu Commands"},
        {"887 support", 1622, "Getting Support"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.who) << r.context << QString::fromLatin1(r.title);
}

// For each number, a topic must exist, its title must match, its file must exist under the :/help
// resources, and its URL must map back to the same number.
void TestHelp::contextNumbersOpenTheirPages() {
    QFETCH(int, context);
    QFETCH(QString, title);
    const HelpTopic* t = findHelpTopic(context);
    QVERIFY2(t, "no page has this number");
    QCOMPARE(QString::fromLatin1(t->title), title);
    QVERIFY2(QFile::exists(QStringLiteral(":/help/") + QLatin1String(t->file)), t->file);
    QCOMPARE(contextOfUrl(helpTopicUrl(context)), context);
}

// Besides the rendering checks, no two topics may share a context number or a file.
void TestHelp::everyPageRendersUnderItsTitle() {
    HelpBrowser browser;
    QSet<int> numbers;
    QSet<QString> files;
    for (const HelpTopic& t : helpTopics()) {
        const QString title = QString::fromLatin1(t.title);
        QVERIFY2(!numbers.contains(t.context), t.title);
        QVERIFY2(!files.contains(QLatin1String(t.file)), t.file);
        numbers.insert(t.context);
        files.insert(QLatin1String(t.file));

        const QString html = helpTopicHtml(QLatin1String(t.file));
        QVERIFY2(!html.isEmpty(), t.file);
        QCOMPARE(between(html, QStringLiteral("<title>"), QStringLiteral("</title>")), title);
        QCOMPARE(between(html, QStringLiteral("<h1>"), QStringLiteral("</h1>")), title);
        // Any "{{" left in the HTML would be a placeholder that was not filled in.
        QVERIFY2(!html.contains(QLatin1String("{{")), t.file); // every placeholder filled in

        // The browser renders the page from its URL, and the rendered title and text must start
        // with the topic's title.
        browser.setSource(helpTopicUrl(t.context));
        QCOMPARE(browser.documentTitle(), title);
        const QString text = browser.toPlainText();
        QVERIFY2(text.startsWith(title), t.file);
        // Rendered text more than 200 characters longer than the title shows a real page, not only
        // a heading.
        QVERIFY2(text.size() > title.size() + 200, t.file); // a page, not just a heading
    }
}

// Every .html file under :/help must belong to a topic, and the two counts must be equal. Together
// with the uniqueness check above, this makes pages and topics match one to one.
void TestHelp::everyResourcePageIsInTheBook() {
    const QStringList pages = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")});
    QVERIFY(!pages.isEmpty());
    for (const QString& page : pages)
        QVERIFY2(findHelpTopicByFile(page), qPrintable(page + QStringLiteral(" is in no chapter")));
    QCOMPARE(pages.size(), qsizetype(helpTopics().size()));
}

void TestHelp::contentsLinksToEveryPage() {
    QSet<QString> linked;
    for (const Link& l : linksOf(QStringLiteral("contents.html")))
        linked.insert(l.target.section(QLatin1Char('#'), 0, 0));
    for (const HelpTopic& t : helpTopics())
        if (t.context != help_context::Contents)
            QVERIFY2(linked.contains(QLatin1String(t.file)), t.file);
}

void TestHelp::internalLinksResolve() {
    int checked = 0;
    for (const HelpTopic& t : helpTopics()) {
        const QString page = QLatin1String(t.file);
        for (const Link& l : linksOf(page)) {
            // A target that contains ':' carries a scheme and is checked by the next test.
            if (l.target.contains(QLatin1Char(':')))
                continue; // outside addresses: next test
            const QString file = l.target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = l.target.section(QLatin1Char('#'), 1);
            // A link of the form "#name" has an empty file part and points to an anchor on its own
            // page.
            const QString target = file.isEmpty() ? page : file;
            QVERIFY2(findHelpTopicByFile(target), qPrintable(page + QStringLiteral(" -> ") + l.target));
            if (!anchor.isEmpty())
                QVERIFY2(anchorsOf(target).contains(anchor), qPrintable(page + QStringLiteral(" -> ") + l.target));
            ++checked;
        }
    }
    // More than 200 internal links are required, so pages must lead to each other and not only
    // back to the contents.
    QVERIFY(checked > 200); // the pages lead to each other, not only back to the contents
}

void TestHelp::outsideLinksAreTheProjectsOwn() {
    // Every outside link must be either a mailto to the configured support mail or exactly the
    // configured https manual URL.
    const SupportAddresses a = supportAddresses();
    for (const HelpTopic& t : helpTopics())
        for (const Link& l : linksOf(QLatin1String(t.file))) {
            if (!l.target.contains(QLatin1Char(':')))
                continue;
            const QUrl url(l.target);
            const QByteArray where = (QLatin1String(t.file) + QStringLiteral(" -> ") + l.target).toUtf8();
            if (url.scheme() == QLatin1String("mailto"))
                QVERIFY2(url.path() == a.supportMail, where.constData());
            else
                QVERIFY2(url.scheme() == QLatin1String("https") && l.target == a.manualUrl, where.constData());
        }
}

void TestHelp::supportAddressesHaveDefaultsAndOverrides() {
    // The guards put both variables back as they were when the test ends, whether or not it
    // passed.
    EnvGuard url("OVALUNE_MANUAL_URL");
    EnvGuard mail("OVALUNE_SUPPORT_MAIL");
    qunsetenv("OVALUNE_MANUAL_URL");
    qunsetenv("OVALUNE_SUPPORT_MAIL");
    // With both variables unset, the built-in defaults are used.
    QCOMPARE(supportAddresses().manualUrl, QStringLiteral("https://ovalune.example/manual.pdf"));
    QCOMPARE(supportAddresses().supportMail, QStringLiteral("support@ovalune.example"));
    QVERIFY(QUrl(supportAddresses().manualUrl).host().endsWith(QLatin1String(".example")));

    qputenv("OVALUNE_MANUAL_URL", "https://docs.site.example/ovalune.pdf");
    // The mail value is padded with spaces here, and the comparison below shows that
    // supportAddresses trims them.
    qputenv("OVALUNE_SUPPORT_MAIL", " helpdesk@site.example ");
    QCOMPARE(supportAddresses().manualUrl, QStringLiteral("https://docs.site.example/ovalune.pdf"));
    QCOMPARE(supportAddresses().supportMail, QStringLiteral("helpdesk@site.example"));
    // defaultSupportAddresses ignores the environment, so it still gives the built-in mail.
    QCOMPARE(defaultSupportAddresses().supportMail, QStringLiteral("support@ovalune.example"));
}

void TestHelp::pagesShowTheConfiguredAddresses() {
    EnvGuard url("OVALUNE_MANUAL_URL");
    EnvGuard mail("OVALUNE_SUPPORT_MAIL");
    qputenv("OVALUNE_MANUAL_URL", "https://docs.site.example/ovalune.pdf");
    qputenv("OVALUNE_SUPPORT_MAIL", "helpdesk@site.example");
    // Pages are built from the configured addresses, so the support page shows both overrides and
    // no trace of the default domain.
    const QString html = helpTopicHtml(QStringLiteral("support.html"));
    QVERIFY(html.contains(QLatin1String("href=\"mailto:helpdesk@site.example\"")));
    QVERIFY(html.contains(QLatin1String("href=\"https://docs.site.example/ovalune.pdf\"")));
    QVERIFY(!html.contains(QLatin1String("ovalune.example")));
}

void TestHelp::unknownNumberShowsContents() {
    QWidget owner;
    // 1542 is a known number and opens its own page.
    showHelpTopic(1542, &owner);
    QVERIFY(helpWindow());
    QCOMPARE(helpWindow()->currentContext(), 1542);

    // An unknown number, 4242, and 0 both fall back to the Contents page.
    showHelpTopic(4242, &owner);
    QCOMPARE(helpWindow()->currentContext(), help_context::Contents);
    QCOMPARE(helpWindow()->widgets().browser->source(), QUrl(QStringLiteral("qrc:/help/contents.html")));
    QCOMPARE(helpWindow()->widgets().browser->documentTitle(), QStringLiteral("Contents"));

    showHelpTopic(0, &owner);
    QCOMPARE(helpWindow()->currentContext(), help_context::Contents);
}

void TestHelp::oneWindowWithBackForwardAndContents() {
    QWidget owner;
    // The window opens modeless at Contents, and Back is disabled because there is no history yet.
    showHelpContents(&owner);
    HelpWindow* w = helpWindow();
    QVERIFY(w && w->isVisible());
    QVERIFY(!w->isModal());
    QCOMPARE(w->currentContext(), 1600);
    QVERIFY(!w->widgets().backAction->isEnabled());

    showHelpTopic(1606, &owner);
    // The history now runs Contents, 1606, 1601. Back goes to 1606, Forward returns to 1601 and is
    // then disabled at the end, and Contents goes to 1600.
    showHelpOnHelp(&owner);
    QCOMPARE(helpWindow(), w); // the same window, not a second one
    QCOMPARE(w->currentContext(), 1601);
    QCOMPARE(QUrl(helpOnHelpTopic()), w->widgets().browser->source());
    QCOMPARE(w->windowTitle(), QStringLiteral("Ovalune Help - Using the Help Window"));

    QVERIFY(w->widgets().backAction->isEnabled());
    w->widgets().backAction->trigger();
    QCOMPARE(w->currentContext(), 1606);
    QVERIFY(w->widgets().forwardAction->isEnabled());
    w->widgets().forwardAction->trigger();
    QCOMPARE(w->currentContext(), 1601);
    QVERIFY(!w->widgets().forwardAction->isEnabled());
    w->widgets().contentsAction->trigger();
    QCOMPARE(w->currentContext(), 1600);

    // Following a link inside a page is how most readers move on.
    w->widgets().browser->setSource(QUrl(QStringLiteral("qrc:/help/event_mortgage.html")));
    QCOMPARE(w->currentContext(), 1612);

    // Closing only hides the window. The next topic call shows the same window again rather than
    // building a new one.
    w->close();
    QVERIFY(!w->isVisible());
    showHelpTopic(1553, &owner);
    QCOMPARE(helpWindow(), w);
    QVERIFY(w->isVisible());
}

void TestHelp::escapeOrCloseKeysCloseTheWindow() {
    QWidget owner;
    // Both Escape and the platform's Close shortcut must close the window.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
        showHelpContents(&owner);
        HelpWindow* w = helpWindow();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // From the topic filter, where the reader's cursor starts.
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : w, keys);
        QVERIFY2(!w->isVisible(), qPrintable(keys.toString()));
    }
}

void TestHelp::topicListFollowsAndOpensPages() {
    QWidget owner;
    // Opening 1537 selects its item in the topic list, and that item sits under the Calculators
    // heading.
    showHelpTopic(1537, &owner);
    QTreeWidget* list = helpWindow()->widgets().topicList;
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("Refinance Analysis"));
    QCOMPARE(list->currentItem()->parent()->text(0), QStringLiteral("Calculators"));

    int pages = 0;
    QTreeWidgetItem* budgets = nullptr;
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
        // Items whose UserRole data is 0 are headings and are not counted; every other item is a
        // page, and the pages must number as many as the topics.
        const int context = (*it)->data(0, Qt::UserRole).toInt();
        pages += context != 0;
        if (context == 1585)
            budgets = *it;
    }
    QCOMPARE(pages, qsizetype(helpTopics().size()));
    QVERIFY(budgets);
    // Emitting itemClicked directly has the same effect as a click on the Budgets item.
    emit list->itemClicked(budgets, 0);
    QCOMPARE(helpWindow()->currentContext(), 1585);
}

void TestHelp::filterNarrowsTheTopicList() {
    QWidget owner;
    showHelpContents(&owner);
    HelpWindow* w = helpWindow();
    // The filter leaves the three mortgage pages, in the order of the tree.
    w->widgets().topicFilter->setText(QStringLiteral("mortgage"));
    QStringList shown;
    for (QTreeWidgetItemIterator it(w->widgets().topicList); *it; ++it)
        if (!(*it)->isHidden() && (*it)->data(0, Qt::UserRole).toInt() != 0)
            shown << (*it)->text(0);
    const QStringList expected{QStringLiteral("Mortgage"), QStringLiteral("Mortgage Calculator"),
                               QStringLiteral("Accelerated Mortgage Payment Analysis")};
    QCOMPARE(shown, expected);

    // Pressing Enter in the filter opens the first page still shown, which is Mortgage (1612).
    emit w->widgets().topicFilter->returnPressed(); // Enter opens the first page left
    QCOMPARE(w->currentContext(), 1612);

    // Clearing the filter unhides every item, headings included.
    w->widgets().topicFilter->clear();
    int hidden = 0;
    for (QTreeWidgetItemIterator it(w->widgets().topicList); *it; ++it)
        hidden += (*it)->isHidden();
    QCOMPARE(hidden, 0);
}

void TestHelp::helpStaysUsableAboveAModalDialog() {
    QWidget main;
    main.show();
    showHelpContents(&main);
    HelpWindow* w = helpWindow();
    QCOMPARE(w->parentWidget(), &main);

    // While a modal dialog is up, the help window is reparented to that dialog so that the dialog
    // does not block it. When the dialog is done, the window is moved back to the main window,
    // still visible and on the same page.
    QDialog editor(&main);
    editor.setModal(true);
    editor.show();
    QCOMPARE(QApplication::activeModalWidget(), &editor);
    showHelpTopic(1612, &editor);
    QCOMPARE(helpWindow(), w);
    QCOMPARE(w->parentWidget(), &editor); // a modal dialog blocks every window but its own
    QVERIFY(w->isWindow() && w->isVisible());
    QCOMPARE(w->currentContext(), 1612);

    editor.done(QDialog::Accepted);
    QCOMPARE(w->parentWidget(), &main);
    QVERIFY(w->isVisible());
    QCOMPARE(w->currentContext(), 1612);

    // Asked for first from inside a dialog, the window still outlives the dialog.
    delete helpWindow();
    {
        QDialog budget(&main);
        budget.setModal(true);
        budget.show();
        showHelpTopic(1585, &budget);
        QCOMPARE(helpWindow()->parentWidget(), &budget);
        // Because the window is moved back to the main window when the dialog is done, destroying
        // the dialog at the end of the block does not take the window with it.
        budget.done(QDialog::Rejected);
        QCOMPARE(helpWindow()->parentWidget(), &main);
    }
    QVERIFY(helpWindow());
    QCOMPARE(helpWindow()->currentContext(), 1585);
}

void TestHelp::manualPdfIsWritten() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("manual.pdf"));
    QVERIFY(writeManualPdf(path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Every page of the book starts on a sheet of its own, after the title sheet.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b(?!s)"));
    const qsizetype sheets = QString::fromLatin1(bytes).count(page);
    QVERIFY2(sheets > qsizetype(helpTopics().size()), qPrintable(QString::number(sheets)));

    const std::unique_ptr<QTextDocument> doc = buildManualDocument();
    const QString text = doc->toPlainText();
    for (const HelpTopic& t : helpTopics())
        QVERIFY2(text.contains(QLatin1String(t.title)), t.title);
    QVERIFY(text.contains(supportAddresses().supportMail));
    // No ".html\"" remains in the manual's HTML, so links point inside the one document rather
    // than to separate page files.
    QVERIFY(!doc->toHtml().contains(QLatin1String(".html\""))); // links point inside the one document

    // A path inside a folder that does not exist must make the write fail.
    QVERIFY(!writeManualPdf(dir.filePath(QStringLiteral("no/such/folder/manual.pdf"))));
}

// A manual cut short by a full disk would still open as a PDF of a few pages: refused, and nothing left.
void TestHelp::manualOnAFullDiskIsRefusedAndLeavesNoFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::filesystem::path folder(dir.path().toStdString());
    qInfo("%s", test::describe(test::fullDiskHere()));
    // The first lambda fills the disk in a child process, and the second then tries the write
    // there. A code of 0 means writeManualPdf refused, and "no file" means nothing was left
    // behind.
    const test::ChildResult r = test::inChild([&] { return test::makeFull(folder); }, [&] {
        const QString path = QString::fromStdString((folder / "manual.pdf").string());
        const bool written = writeManualPdf(path);
        return std::make_pair(written ? 1 : 0, std::string(QFile::exists(path) ? "a file" : "no file"));
    });
    QVERIFY(r.finished);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.text, std::string("no file"));
}

void TestHelp::manualPdfOfferedOnlyOnYes() {
    RecordingPrompt prompt;
    // Answering No stops at the question: the chooser is never asked, and exactly one Yes/No
    // question is recorded.
    prompt.setNextAnswer(Answer::No);
    bool chooserAsked = false;
    const QString written = offerManualPdf(
        nullptr, prompt, [&](QWidget*, const QString&) { chooserAsked = true; return QString(); },
        [](const QUrl&) { return true; });
    QVERIFY(written.isEmpty());
    QVERIFY(!chooserAsked);
    QCOMPARE(prompt.calls.size(), size_t(1));
    QVERIFY(prompt.calls[0].is_question);
    QCOMPARE(prompt.calls[0].text, std::string("Do you wish to download the PDF version of the manual now?"));
    QVERIFY(prompt.calls[0].buttons == Buttons::YesNo);

    // Yes, then Cancel in the save dialog: nothing is written and nothing is said.
    RecordingPrompt again;
    again.setNextAnswer(Answer::Yes);
    QString suggested;
    // This call is made without an opener argument. Yes followed by an empty name from the chooser
    // writes nothing and adds no message beyond the question.
    QVERIFY(offerManualPdf(nullptr, again, [&](QWidget*, const QString& s) { suggested = s; return QString(); })
                .isEmpty());
    QVERIFY(suggested.endsWith(QLatin1String(".pdf")));
    QCOMPARE(again.calls.size(), size_t(1));
}

void TestHelp::manualPdfWrittenOpenedAndReported() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Ovalune Manual.pdf"));
    QList<QUrl> opened;

    RecordingPrompt prompt;
    prompt.setNextAnswer(Answer::Yes);
    // Yes followed by a path writes the PDF, opens it once as a local-file URL, and returns the
    // path. Only the question is recorded.
    QCOMPARE(offerManualPdf(
                 nullptr, prompt, [&](QWidget*, const QString&) { return path; },
                 [&](const QUrl& u) { opened << u; return true; }),
             path);
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(4) == "%PDF");
    QCOMPARE(opened.size(), qsizetype(1));
    QCOMPARE(opened[0], QUrl::fromLocalFile(path));
    QCOMPARE(prompt.calls.size(), size_t(1)); // the question only: no news is good news

    // Without a viewer the manual is still written, and the message says where.
    const QString elsewhere = dir.filePath(QStringLiteral("no viewer.pdf"));
    RecordingPrompt noViewer;
    noViewer.setNextAnswer(Answer::Yes);
    // When the opener fails, the file is still written, and a second message gives its path under
    // "Browser Error".
    QCOMPARE(offerManualPdf(
                 nullptr, noViewer, [&](QWidget*, const QString&) { return elsewhere; },
                 [](const QUrl&) { return false; }),
             elsewhere);
    QVERIFY(QFile::exists(elsewhere));
    QCOMPARE(noViewer.calls.size(), size_t(2));
    QCOMPARE(noViewer.calls[1].text, "There is a problem opening up the default browser.\nThe manual was saved as " +
                                         elsewhere.toStdString() + ".");
    QCOMPARE(noViewer.calls[1].caption, std::string("Browser Error"));

    RecordingPrompt badPlace;
    badPlace.setNextAnswer(Answer::Yes);
    bool openedBad = false;
    // A path whose folders do not exist returns empty, the opener is never called, and a FILE
    // ERROR message with the error icon follows the question.
    QVERIFY(offerManualPdf(
                nullptr, badPlace, [&](QWidget*, const QString&) { return dir.filePath(QStringLiteral("x/y/m.pdf")); },
                [&](const QUrl&) { openedBad = true; return true; })
                .isEmpty());
    QVERIFY(!openedBad);
    QCOMPARE(badPlace.calls.size(), size_t(2));
    QCOMPARE(badPlace.calls[1].caption, std::string("FILE ERROR"));
    QVERIFY(badPlace.calls[1].icon == Icon::Error);
}

void TestHelp::manualPdfThroughTheFileChooser() {
    QTemporaryDir dir;
    ScriptedFileChooser files;
    files.names << dir.filePath(QStringLiteral("manual.pdf"));
    RecordingPrompt prompt;
    prompt.setNextAnswer(Answer::Yes);
    int opened = 0;
    // This overload takes the chooser object itself and asks it once, with the title "Save the
    // Manual".
    const QString written = offerManualPdf(nullptr, prompt, files, [&](const QUrl&) { ++opened; return true; });
    QCOMPARE(written, dir.filePath(QStringLiteral("manual.pdf")));
    const QStringList asked(QStringLiteral("Save the Manual"));
    QCOMPARE(files.titles, asked);
    QVERIFY(QFile::exists(written));
    QCOMPARE(opened, 1);
}

void TestHelp::supportMailOpensOrReports() {
    EnvGuard mail("OVALUNE_SUPPORT_MAIL");
    qputenv("OVALUNE_SUPPORT_MAIL", "helpdesk@site.example");
    RecordingPrompt prompt;
    QUrl asked;
    // The mailto URL is built from the configured support mail. On success nothing is said.
    QVERIFY(openSupportMail(prompt, [&](const QUrl& u) { asked = u; return true; }));
    QCOMPARE(asked, QUrl(QStringLiteral("mailto:helpdesk@site.example")));
    QVERIFY(prompt.calls.empty());

    // When the opener fails, openSupportMail returns false and records one "Email Error" message.
    QVERIFY(!openSupportMail(prompt, [](const QUrl&) { return false; }));
    QCOMPARE(prompt.calls.size(), size_t(1));
    QCOMPARE(prompt.calls[0].text, std::string("There is a problem opening up you Email program."));
    QCOMPARE(prompt.calls[0].caption, std::string("Email Error"));
}

// With OVALUNE_HELP_SCREENSHOT=path.png the window is photographed for the documentation.
void TestHelp::screenshot() {
    const QString path = qEnvironmentVariable("OVALUNE_HELP_SCREENSHOT");
    // Without the variable set, the test is skipped, so a normal run writes no image.
    if (path.isEmpty())
        QSKIP("set OVALUNE_HELP_SCREENSHOT to a .png path to photograph the help window");
    QWidget owner;
    showHelpTopic(1612, &owner);
    HelpWindow* w = helpWindow();
    w->resize(1000, 680);
    // The window is grabbed only once it is exposed; a grab before that could come out blank.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QPixmap shot = w->grab();
    QCOMPARE(shot.size(), w->size());
    QVERIFY(shot.save(path));
}

QTEST_MAIN(TestHelp)
#include "test_help.moc"
