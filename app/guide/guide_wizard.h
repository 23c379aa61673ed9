#pragma once
// The New Plan Guide: a few pages of questions (who, savings, home and debts, income, spending, rates)
// whose answers the core turns into an ordinary scenario, and a last page with the answer: does the
// money last, how often it would have in the past, the spending and stop-work age that last nine times
// in ten, and what was assumed.

#include "core/guide/guide_answers.h"
#include "core/guide/guide_outcome.h"

#include <QWizard>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ovalune::app {

class Shell;

class GuideWizard : public QWizard {
    Q_OBJECT
public:
    // The lists a person adds rows to.
    enum class ListOf { Loans, Cards, Goals };
    // Where the person wants to go once the plan is in place.
    enum class Then { EventList, Results, Charts, Analysis };

    GuideWizard(Shell& shell, const ReturnsTable* returns, QWidget* parent = nullptr);

    // The answers as the fields hold them, or the first field that holds no number (with its path).
    // Fields on pages after `upTo` are not yet the person's: one that holds no number counts as blank.
    std::optional<GuideAnswers> read(Refusal& refusal, int upTo = kPages) const;
    // The scenario of the answers once the answer page was reached; nothing before.
    const std::optional<Scenario>& scenario() const { return scenario_; }
    Then then() const { return then_; }

    // Checks every answer on the pages up to `page`; a refusal is shown and the cursor put in its field,
    // going back to that field's page. On the last question page the doubts are asked too and the plan
    // is built. Returns whether the wizard may go on.
    bool validateUpTo(int page);

    // For tests: the field of an answer's path, and the answer page's text.
    QLineEdit* field(const std::string& path) const;
    QString answerText() const;
    QCheckBox* partnerBox() const { return partner_; }
    static constexpr int kPages = 7;

private:
    Shell& shell_;
    const ReturnsTable* returns_;
    std::map<std::string, std::pair<QLineEdit*, int>> fields_;
    std::map<std::string, QComboBox*> investments_;
    QCheckBox* partner_ = nullptr;
    QCheckBox* mrd_ = nullptr;
    std::array<QCheckBox*, 4> incomeInflation_{};
    QLabel* answer_ = nullptr;
    std::optional<Scenario> scenario_;
    std::optional<GuideAnswers> answers_;
    Then then_ = Then::EventList;

    // A list the person adds rows to: its grid, what it lists, its page, the grid row of its first entry
    // and how many it has.
    struct ListRows {
        class QGridLayout* grid = nullptr;
        ListOf kind = ListOf::Loans;
        int page = 0;
        int first_row = 1;
        int count = 0;
    };
    ListRows loans_, cards_, goals_;
    // The answers' list entries that were filled in, each by the wizard row it came from: income[1] may
    // be the partner's pension row, loans[0] the second car loan row.
    mutable std::map<std::string, std::string> rowOf_;

    QLineEdit* addEdit(QWidget* parent, int page, const std::string& path, const char* widest,
                       const QString& value = {});
    QWidget* partnerOnly(QWidget* w);
    void addListRow(ListRows& list);
    std::string fieldPath(const std::string& answerPath) const;
    void buildPages();
    void growToFit();
    void growTo(QSize want);
    void showEvent(QShowEvent* event) override;
    void showAnswer();
    void finishWith(Then t);
};

// Runs the guide; when it finishes, the plan replaces the scenario (after New's question about saving
// the one open), is projected and shown where the person asked.
void runGuide(Shell& shell, QWidget* parent);

class CommandTable;
// The guide's command (New's fourth choice and the welcome page's button).
void registerGuideCommands(CommandTable& commands, Shell& shell, QWidget* parent);

} // namespace ovalune::app
