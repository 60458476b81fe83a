/*
 * Builds the Null repair window around one button. Clicking it opens the company database, then
 * runs RemoveNulls on it under a busy cursor, with the hidden Text1's text as the replacement.
 * "OK" is shown only when Trapped reports that the repair ran through.
 */
#include "datacare/frmremovenull.h"

#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/prompts.h"
#include "core/widgets.h"
#include "datacare/nullrepair.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

frmRemoveNull::frmRemoveNull(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmRemoveNull"));
    setWindowTitle(QStringLiteral("Remove Null"));
    cmdRemoveNull =
        makeButton(this, "cmdRemoveNull", QStringLiteral("Remove Null"), "edit-clear", true);
    cmdRemoveNull->setMinimumSize(150, 45);
    Text1 = named(new QLineEdit(this), "Text1");
    Text1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 50, 60, 50);
    layout->addWidget(cmdRemoveNull, 0, Qt::AlignCenter);
    setTabOrder(cmdRemoveNull, Text1);
    connect(cmdRemoveNull, &QPushButton::clicked, this, &frmRemoveNull::cmdRemoveNull_Click);
}

void frmRemoveNull::cmdRemoveNull_Click() {
    // This call is outside Trapped, so a failure here is not caught by it and the repair does not
    // start.
    dbModule::OpenCompanyDatabase();
    const bool repaired = Trapped([this] {
        const BusyCursor busy;
        RemoveNulls(dbModule::Company(), Text1->text());
    });
    // On a failure there is no "OK", and Trapped has already dealt with the error.
    if (repaired) MsgBox(QStringLiteral("OK"));
}

}  // namespace tolvane
