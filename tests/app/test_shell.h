#pragma once
// A stand-in for the main window: panes and dialogs under test reach the scenario, the prompt and the
// window's reactions through it, and the test reads back what they asked for.

#include "app/shell/shell.h"

#include <vector>

namespace ovalune::app {

class TestShell : public Shell {
public:
    Scenario& scenario() override { return scenario_; }
    Prompt& prompt() override { return prompt_; }
    const std::filesystem::path& workdir() const override { return workdir_; }

    void scenarioEdited() override {
        ++edited;
        scenario_.scenarioModified = true;
        scenario_.resultsStale = true;
    }
    void resultsInvalidated() override {
        ++invalidated;
        scenario_.resultsStale = true;
    }
    void selectTab(int t) override { tabs.push_back(t); }
    bool guard() override { return guarded; }
    void project() override { ++projections; }

    QColor bandColour() const override { return band; }
    bool banding() const override { return bandingOn; }
    bool showIdColumn() const override { return idColumn; }
    AccountSort accountSort() const override { return sort; }

    Scenario scenario_;
    RecordingPrompt prompt_;
    std::filesystem::path workdir_ = ".";

    int edited = 0;
    int invalidated = 0;
    int projections = 0;
    std::vector<int> tabs;
    bool guarded = false;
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

} // namespace ovalune::app
