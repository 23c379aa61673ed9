// The form binder: one table of rows builds a form's widgets, shows a form in them, reads them back
// into one, and shows a refusal in the field it names.

#include "app/qt/form_binder.h"
#include "test_shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace ovalune;
using namespace ovalune::app;

namespace {

struct Form {
    std::string name;
    std::string amount;
    bool monthly = false;
    int from = -1;
    int to = -1;
};

enum Field { NameField, AmountField, FromField, ToField };
enum Key { MonthlyKey = kOwnKeys, TotalKey };

constexpr FormRow<Form> kRows[] = {
    {"&Name", NameField, FieldKind::Text, &Form::name, 0, 12},
    {"&Amount", AmountField, FieldKind::Number, &Form::amount, 0, 31},
    {"&Monthly", MonthlyKey, FieldKind::Check, &Form::monthly},
    {"&From:", FromField, FieldKind::AccountListOrNone, &Form::from},
    {"&To:", ToField, FieldKind::AccountCombo, &Form::to, kPlacedByDialog},
    {"Total", TotalKey, FieldKind::Result},
};

int addAccount(Scenario& s, const char* name) {
    const int index = s.accountCount();
    s.accounts.records[static_cast<std::size_t>(index)].name.set(name);
    return s.addAccountId();
}

} // namespace

class TestFormBinder : public QObject {
    Q_OBJECT
private slots:
    void aFormShownIsReadBackAsItWas();
    void aRefusalSelectsTheFieldItNames();
};

void TestFormBinder::aFormShownIsReadBackAsItWas() {
    TestShell shell;
    const int savings = addAccount(shell.scenario(), "Savings");
    const int cash = addAccount(shell.scenario(), "Cash");
    QDialog d;
    auto* layout = new QFormLayout(&d);
    FormBinder binder(&d, shell.scenario());
    binder.build(kRows, {layout});

    QCOMPARE(binder.edit(NameField)->maxLength(), 12);
    QVERIFY(binder.edit(TotalKey)->isReadOnly());
    QCOMPARE(binder.list(FromField)->item(0)->text(), QString("No Selection"));
    QCOMPARE(binder.list(FromField)->count(), 3); // "No Selection", then the accounts by name
    QCOMPARE(binder.list(FromField)->item(1)->text(), QString("Cash"));
    // A row the dialog places gets its label, the widget as its buddy, and stays out of the layout.
    QCOMPARE(binder.label(ToField)->buddy(), binder.widget(ToField));
    QCOMPARE(layout->rowCount(), 5);

    Form shown;
    shown.name = " Rent";
    shown.amount = "1200.00    "; // a printf "%-11.2f" shows without its padding
    shown.monthly = true;
    shown.from = cash;
    shown.to = savings;
    binder.fill(kRows, shown);
    QCOMPARE(binder.edit(NameField)->text(), QString(" Rent")); // a description keeps its blanks
    QCOMPARE(binder.edit(AmountField)->text(), QString("1200.00"));
    QVERIFY(binder.check(MonthlyKey)->isChecked());
    QCOMPARE(binder.combo(ToField)->currentText(), QString("Savings"));

    const Form read = binder.read<Form>(kRows);
    QCOMPARE(read.name, std::string(" Rent"));
    QCOMPARE(read.amount, std::string("1200.00"));
    QVERIFY(read.monthly);
    QCOMPARE(read.from, cash);
    QCOMPARE(read.to, savings);

    binder.list(FromField)->setCurrentRow(0);
    QCOMPARE(binder.read<Form>(kRows).from, -1);
}

void TestFormBinder::aRefusalSelectsTheFieldItNames() {
    TestShell shell;
    QDialog d;
    FormBinder binder(&d, shell.scenario());
    auto* layout = new QFormLayout(&d);
    binder.build(kRows, {layout});
    binder.edit(AmountField)->setText("12x");
    binder.edit(AmountField)->deselect();

    QVERIFY(binder.shown(std::nullopt, shell.prompt()));
    QVERIFY(shell.shownTexts().empty());

    Refusal r = makeRefusal("This amount must be a number.", "AMOUNT ERROR");
    r.field = AmountField;
    QVERIFY(!binder.shown(r, shell.prompt()));
    QCOMPARE(shell.shownTexts(), std::vector<std::string>{"This amount must be a number."});
    // What is typed next replaces the refused text.
    QCOMPARE(binder.edit(AmountField)->selectedText(), QString("12x"));
}

QTEST_MAIN(TestFormBinder)
#include "test_form_binder.moc"
