/*
 * Shows a modeless tool window with one button per event kind and an OK button that closes it. A
 * click hands the button's kind to the core addEvent along with the current launcher. Each window
 * has at most one chooser: showBeside finds it as a direct child by object name, or else creates
 * it at the window's top-left and registers it with the shell as a tool. A button is enabled only
 * while the launcher can open its kind, and this is checked again whenever setLauncher swaps the
 * launcher.
 */
#include "app/editors/add_event_chooser.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ovalune::app {

namespace {

constexpr const char* kObjectName = "AddEventChooser";

// The chooser's buttons, top to bottom, with the kinds they add.
struct Choice {
    EditorKind kind;
    const char* text;
};
constexpr Choice kChoices[] = {
    {EditorKind::Withdrawal, "Withdrawal"}, {EditorKind::Deposit, "Deposit"},
    {EditorKind::Loan, "Loan"},             {EditorKind::CreditCard, "Credit Card Debt"},
    {EditorKind::Mortgage, "Mortgage"},     {EditorKind::Transfer, "Transfer"},
    {EditorKind::Fundamentals, "Fundamentals"},
};

} // namespace

const std::vector<EditorKind>& AddEventChooser::kinds() {
    // Built once from kChoices in the same order as buttons_, so updateButtons can index both by
    // i.
    static const std::vector<EditorKind> k = [] {
        std::vector<EditorKind> all;
        for (const Choice& c : kChoices)
            all.push_back(c.kind);
        return all;
    }();
    return k;
}

AddEventChooser::AddEventChooser(Shell& shell, EventEditorLauncher* launcher, QWidget* parent)
    : QDialog(parent), shell_(shell), launcher_(launcher) {
    setObjectName(kObjectName);
    setWindowTitle("Add Event");
    setModal(false);
    // The dialog is deleted when it closes, so a later showBeside finds no child and creates a
    // fresh chooser.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    for (const auto& [kind, text] : kChoices) {
        auto* b = new QPushButton(text, this);
        // Without auto-default, Enter triggers OK rather than whichever kind button has focus.
        b->setAutoDefault(false);
        // kind is copied into k because a structured binding cannot be captured by a lambda before
        // C++20.
        connect(b, &QPushButton::clicked, this, [this, k = kind] { addEvent(k); });
        layout->addWidget(b);
        buttons_.push_back(b);
    }
    layout->addSpacing(8);
    ok_ = new QPushButton("OK", this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    updateButtons();
}

AddEventChooser* AddEventChooser::find(QWidget* window) {
    if (!window)
        return nullptr;
    // Only direct children are searched, matching the parent that showBeside gives the chooser.
    return window->findChild<AddEventChooser*>(kObjectName, Qt::FindDirectChildrenOnly);
}

AddEventChooser* AddEventChooser::showBeside(Shell& shell, EventEditorLauncher* launcher, QWidget* window) {
    AddEventChooser* chooser = find(window);
    if (!chooser) {
        chooser = new AddEventChooser(shell, launcher, window);
        chooser->setWindowFlag(Qt::Tool);
        if (window)
            chooser->move(window->geometry().topLeft());
        // The chooser is a tool window: the tabs stay put while it is open.
        shell.registerTool(chooser);
    }
    chooser->show();
    chooser->raise();
    chooser->activateWindow();
    return chooser;
}

void AddEventChooser::setLauncher(EventEditorLauncher* launcher) {
    launcher_ = launcher;
    updateButtons();
}

void AddEventChooser::updateButtons() {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setEnabled(launcher_ && launcher_->canOpen(kinds()[i]));
}

AddResult AddEventChooser::addEvent(EditorKind kind) {
    // The chooser is modeless: a second click must not open a second editor over the first.
    if (busy_ || !launcher_ || !launcher_->canOpen(kind) || shell_.guardFor(this))
        return AddResult::Cancelled;
    // busy_ is held only for the duration of the core call. Apart from a full table, which gets a
    // warning, every result is returned without a message.
    busy_ = true;
    const AddResult r = ovalune::addEvent(shell_.scenario(), kind, *launcher_);
    busy_ = false;
    if (r == AddResult::TableFull)
        shell_.prompt().message(kEventTableFullText, kEventTableFullCaption, Icon::Warning);
    return r;
}

} // namespace ovalune::app
