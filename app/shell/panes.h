#pragma once
// The panes the main window draws itself: the welcome picture, the summary figures and the stand-in
// for a tab whose view is not part of this program yet.

#include "core/engine/results.h"
#include "core/model/scenario.h"

#include <QWidget>

class QLabel;

namespace ovalune::app {

class WelcomePane : public QWidget {
    Q_OBJECT
public:
    explicit WelcomePane(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The summary figures of the last run: net worth by kind, incoming and outgoing at the first age,
// and the net worth at the end age.
class SummaryPane : public QWidget {
    Q_OBJECT
public:
    SummaryPane(const Scenario& s, const ProjectionResults& r, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* label_;
};

// Text of the summary for the result row `row` (HTML).
QString summaryHtml(const Scenario& s, const ProjectionResults& r, int row);

class UnavailablePane : public QWidget {
    Q_OBJECT
public:
    explicit UnavailablePane(const QString& tab, QWidget* parent = nullptr);
};

} // namespace ovalune::app
