#pragma once
// A stand-in for the main window: panes and dialogs under test reach the scenario, the prompt and the
// window's reactions through it, and the test reads back what they asked for.

#include "app/frame/event_editors.h"
#include "app/frame/feature_links.h"
#include "app/frame/scenario_document.h"
#include "app/frame/print_service.h"
#include "app/qt/file_chooser.h"
#include "app/frame/command_table.h"
#include "app/frame/projection_session.h"
#include "app/frame/shell.h"
#include "app/window/link_features.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

namespace ovalune::app {

// The shell's session, counting what it is asked to project. A pane that only asks for a projection is
// tested without one taking place; one that reads the results sets `projectForReal`.
class CountingSession : public ProjectionSession {
public:
    using ProjectionSession::ProjectionSession;
    void project() override {
        ++projections;
        if (projectForReal)
            ProjectionSession::project();
    }
    int projections = 0;
    bool projectForReal = false;
};

class TestShell : public Shell {
public:
    // Every feature's windows are linked as in the program, so a dialog reaches another's as it would there.
    TestShell() { linkFeatures(*this, links_); }

    ScenarioDocument& document() override { return document_; }
    Scenario& scenario() override { return scenario_; }
    Prompt& prompt() override { return prompt_; }
    const std::filesystem::path& workdir() const override { return workdir_; }
    ProjectionSession& session() override { return session_; }
    FileChooser& fileChooser() override { return files_; }
    CommandTable& commands() override { return commands_; }
    EventEditors& eventEditors() override { return editors_; }
    PrintService& printing() override { return printing_; }
    FeatureLinks& links() override { return links_; }

    void scenarioEdited() override {
        ++edited;
        scenario_.scenarioModified = true;
        scenario_.resultsStale = true;
        emit document_.changed();
    }
    void selectTab(int t) override { tabs.push_back(t); }
    int currentTab() const override { return tabs.empty() ? TabWelcome : tabs.back(); }
    bool guardFor(const QWidget*) override { return guarded; }
    void registerTool(QWidget* tool) override { tools.push_back(tool); }

    QColor bandColour() const override { return band; }
    bool banding() const override { return bandingOn; }
    bool showIdColumn() const override { return idColumn; }
    AccountSort accountSort() const override { return sort; }

    RecordingPrompt prompt_;
    std::filesystem::path workdir_ = ".";
    ScenarioDocument document_{workdir_, prompt_, 1,
                               [](Scenario& s, Prompt& p, const std::filesystem::path& dir) {
                                   return std::make_unique<CountingSession>(s, p, dir, 1);
                               }};
    Scenario& scenario_ = document_.scenario();
    CountingSession& session_ = static_cast<CountingSession&>(document_.session());
    ScriptedFileChooser files_;
    CommandTable commands_{[this] { return guard(); }};
    EventEditors editors_{*this};
    LayoutBlock printSettings; // the window's layout block: margins and report styling in force
    PrintService printing_{*this, printSettings};
    FeatureLinks links_;
    int& projections = session_.projections;

    int edited = 0;
    std::vector<int> tabs;
    bool guarded = false;
    std::vector<QWidget*> tools;
    QColor band = QColor(224, 232, 240);
    bool bandingOn = true;
    bool idColumn = false;
    AccountSort sort;

    // The texts of the messages and questions shown so far, in order.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> out;
        for (const auto& c : prompt_.calls)
            out.push_back(c.text);
        return out;
    }
};

// Acts on the next modal window of type W once it shows, ignoring others: for a window that opens only
// after the one in front of it has closed.
template <class W> class OnModalOf {
public:
    explicit OnModalOf(std::function<void(W*)> act) : act_(std::move(act)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
                timer_.stop();
                acted_ = true;
                act_(w);
            }
        });
        timer_.start();
    }
    bool acted() const { return acted_; }

private:
    std::function<void(W*)> act_;
    QTimer timer_;
    bool acted_ = false;
};

// Acts on the next modal window, whatever it is (a dialog under exec() blocks the test). Lives as long
// as the test needs it: once destroyed it never acts, so a window that never came cannot leave a
// pending action for the next test.
using OnModal = OnModalOf<QWidget>;

} // namespace ovalune::app
