/*
 * Builds the Nullmend window, an editable combo box offering three table names beside a Remove
 * Null button. A press opens the company database afresh through openDB. It then has
 * nullmend::RemoveNulls replace the Null fields of the table named by the combo's text with the
 * text of the hidden Text1 box. "OK" is shown only when both steps succeed.
 */
#include "tools/nullmend/form1.h"

#include "core/database.h"
#include "core/errorbox.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "core/widgets.h"
#include "tools/nullmend/nullrepair.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tolvane {

Form1::Form1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    Text1 = named(new QLineEdit(this), "Text1");
    Text1->hide();
    Command1 = makeButton(this, "Command1", QStringLiteral("Remove Null"), nullptr, true);
    Combo1 = named(new QComboBox(this), "Combo1");
    Combo1->setEditable(true);
    // NoInsert keeps a typed name out of the list, but currentText still returns it, so any typed
    // name reaches the table check.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    QFont f(QStringLiteral("Trebuchet MS"));
    f.setPointSize(12);
    f.setBold(true);
    Combo1->setFont(f);
    Combo1->addItems(
        {QStringLiteral("Account"), QStringLiteral("Items"), QStringLiteral("MilkRates")});
    // The combo is wide enough for sixteen M characters in its bold 12-point font, and the button
    // is given the combo's height.
    Combo1->setMinimumWidth(Combo1->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
    Command1->setMinimumHeight(Combo1->sizeHint().height());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(12);
    row->addWidget(Combo1, 1);
    row->addWidget(Command1);
    setTabOrder(Command1, Combo1);

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    // Selects the first name, Account.
    Form_Load();
}

Form1::~Form1() = default;

void Form1::Form_Load() {
    Combo1->setCurrentIndex(0);
}

void Form1::Command1_Click() {
    if (RemoveNullFields(Combo1->currentText())) MsgBox(QStringLiteral("OK"));
}

bool Form1::openDB() {
    // A connection from an earlier press may name a file that has since been replaced, so a
    // failed open leaves none to repair with.
    db_.reset();
    return Trapped([this] {
        db_ = Database::open(ProgramPath(QLatin1String(kCompanyDbFile)), DatabasePassword());
    });
}

bool Form1::RemoveNullFields(const QString& tableName) {
    if (!openDB()) return false;
    return Trapped([&] {
        // The wait object lives until the repair returns, whether the repair finishes or throws.
        BusyCursor wait;
        nullmend::RemoveNulls(*db_, tableName, Text1->text());
    });
}

}  // namespace tolvane
