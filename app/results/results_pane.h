#pragma once
// The Results tab: the schedule of the last run line by line, and the buttons that run it again (with
// details, accounts or random rates), save and print it, and move to an age or to the event behind a line.

#include "core/engine/projection_state.h"
#include "core/model/records.h"
#include "core/output/schedule_rules.h"

#include <QListView>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QHeaderView;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QToolButton;

namespace ovalune::app {

class CommandTable;
class ProjectionSession;
class ScheduleDelegate;
class Shell;

// The schedule list: one row per line of the run, drawn across the columns of its own header.
class ScheduleView : public QListView {
    Q_OBJECT
public:
    explicit ScheduleView(QWidget* parent = nullptr);
    QHeaderView* header() const { return header_; }
    // First row visible at the top of the list, -1 when empty.
    int topRow() const;
    bool rowVisible(int row) const;
    void reset() override;
    void setModel(QAbstractItemModel* model) override;

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The widest text of each column (its title and the figures of every age line), so a column is
    // never narrower than what it shows.
    void measure();
    void sizeColumns();
    QHeaderView* header_ = nullptr;
    QStandardItemModel* titles_ = nullptr;
    std::array<int, kScheduleListColumns> needed_{};
};

class ResultsPane : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPane(Shell& shell, QWidget* parent = nullptr);

    // "Top", "Bottom" and "Go To".
    void showTop();
    void showBottom();
    void goTo();
    // A step of the arrows beside the Go To edit (the Up and Down keys in it do the same).
    void stepAge(int delta);
    // Makes `age` the go-to age and shows its block.
    void scrollToAge(int age);
    // "Show detailed results" and "Show accounts".
    void setShowDetails(bool on);
    void setShowAccounts(bool on);
    void runAgain();
    void save();
    void print();
    // "Run with random account rates" (PerAccount) and "Run with random group rates" (PerGroup).
    void runRandom(RandomMode mode);
    void help();
    void editInitialValues();
    // A double-click on row `row`.
    void activateRow(int row);
    // Brings the rows of the current scroll mode into view.
    void position();

    // Opens the help page of a context number (help_context::ResultsPane here). Until it is set the Help
    // button is disabled.
    void setHelpHook(std::function<void(int context)> hook);
    // Opens an event (its index in the table as the run left it) in its editor, in the form used from the
    // schedule. Until it is set, double-clicking an event's line does nothing.
    void setEventEditor(std::function<void(int eventIndex)> editor);

    ScrollMode scrollMode() const { return scrollMode_; }
    int goToAge() const { return goToAge_; }
    // The random-rate mode of the run in progress; None between runs.
    RandomMode randomMode() const { return randomMode_; }

    // Its widgets in one place, for the code that drives it and for tests.
    struct Widgets {
        ScheduleView* view = nullptr;
        QPushButton* bottomButton = nullptr;
        QPushButton* goToButton = nullptr;
        QLineEdit* goToEdit = nullptr;
        QToolButton* ageUpButton = nullptr;
        QToolButton* ageDownButton = nullptr;
        QCheckBox* detailsBox = nullptr;
        QCheckBox* accountsBox = nullptr;
        QPushButton* runAgainButton = nullptr;
        QPushButton* saveButton = nullptr;
        QPushButton* printButton = nullptr;
        QPushButton* pdfButton = nullptr;
        QPushButton* randomAccountsButton = nullptr;
        QPushButton* randomGroupsButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* editInitialButton = nullptr;
    };
    const Widgets& widgets() const { return ui_; }
    ScheduleDelegate* delegate() const { return delegate_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleReset();
    void followCommands();
    AgeSpan span() const;
    // Details and Accounts: the session's `flag` and its box, then the list run again.
    void setShown(bool ProjectionSession::*flag, QCheckBox* box, bool on);
    // Runs into the list, and the silent print-file run before it, with the pane's random mode.
    void listRun();
    void silentPrintRun();
    // Brings the table into the order the list's tags were written in; false when the line at `row` is
    // no longer `text`.
    bool tagsCurrent(int row, const QString& text);

    Shell& shell_;
    Widgets ui_;
    ScheduleDelegate* delegate_;
    QPushButton* top_;

    ScrollMode scrollMode_ = ScrollMode::End;
    int goToAge_ = 0;
    RandomMode randomMode_ = RandomMode::None;
    std::function<void(int)> helpHook_;
    std::function<void(int)> eventEditor_;
    // The event table as the run that wrote the list's tags left it; empty until a run is seen.
    std::vector<ScenarioEvent> eventsAtRun_;
    bool eventsKnown_ = false;
    bool positionPending_ = true;
};

// "Save" of the results (the Results tab's Save and Run the Scenario): asks for the results file (".sch"
// added to a bare name), writes it, then refreshes the print work file.
void saveResults(Shell& shell, QWidget* parent);

// The results' commands: Run the Scenario. `parent` owns the file dialog.
void registerResultsCommands(CommandTable& commands, Shell& shell, QWidget* parent);

} // namespace ovalune::app
