#include "app/editors/event_commands.h"

#include "app/editors/add_event_chooser.h"
#include "app/frame/command_table.h"
#include "app/frame/commands.h"
#include "app/frame/event_editors.h"
#include "app/frame/shell.h"

#include <utility>

namespace ovalune::app {

namespace {

constexpr std::pair<int, EditorKind> kAddCommands[] = {
    {cmd::AddWithdrawal, EditorKind::Withdrawal},
    {cmd::AddDeposit, EditorKind::Deposit},
    {cmd::AddLoan, EditorKind::Loan},
    {cmd::AddCreditCard, EditorKind::CreditCard},
    {cmd::AddMortgage, EditorKind::Mortgage},
    {cmd::AddTransfer, EditorKind::Transfer},
    {cmd::AddFundamentals, EditorKind::Fundamentals},
};

} // namespace

void registerEventCommands(CommandTable& commands, Shell& shell, QWidget* parent) {
    for (const auto& [command, kind] : kAddCommands) {
        if (!shell.eventEditors().canOpen(kind))
            continue;
        commands.add(
            command,
            [&shell, k = kind] {
                const AddResult r = addEvent(shell.scenario(), k, shell.eventEditors());
                if (r == AddResult::TableFull)
                    shell.prompt().message(kEventTableFullText, kEventTableFullCaption, Icon::Warning);
                else if (r == AddResult::Accepted)
                    shell.selectTab(TabScenario);
            },
            CommandTable::Guard::Guarded);
    }
    commands.add(
        cmd::AddEvent,
        [&shell, parent] { AddEventChooser::showBeside(shell, &shell.eventEditors(), parent); },
        CommandTable::Guard::Guarded);
}

} // namespace ovalune::app
