/*
 * Fills a two-column list from ReadCompanyChoice when it is built. Select, or activating a row,
 * emits chosen with the CompanyChoice of the current row and closes the window. Cancel closes it
 * without a signal.
 */
#include "datacare/frmselectcompany.h"

#include "core/errorbox.h"
#include "core/forms.h"
#include "core/widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tolvane {

frmSelectCompany::frmSelectCompany(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSelectCompany"));
    setWindowTitle(QStringLiteral("Select Company"));

    lvCompanies = named(new QTreeWidget(this), "lvCompanies");
    lvCompanies->setHeaderLabels({QStringLiteral("Company Name"), QStringLiteral("Current Path")});
    lvCompanies->setRootIsDecorated(false);
    lvCompanies->setUniformRowHeights(true);
    lvCompanies->header()->setStretchLastSection(true);
    lvCompanies->setMinimumSize(460, 120);
    cmdSelect = makeButton(this, "cmdSelect", QStringLiteral("&Select"), "dialog-ok", true);
    cmdCancel = makeButton(this, "cmdCancel", QStringLiteral("&Cancel"), "dialog-cancel", true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvCompanies);
    layout->addLayout(buttons);

    connect(cmdSelect, &QPushButton::clicked, this, &frmSelectCompany::cmdSelect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectCompany::cmdCancel_Click);
    connect(lvCompanies, &QTreeWidget::itemActivated, this, &frmSelectCompany::cmdSelect_Click);
    Form_Load();
}

void frmSelectCompany::Form_Load() {
    Trapped([this] {
        // If ReadCompanyChoice throws, the assignment never happens, so companies_ stays empty and
        // Select is disabled below.
        companies_ = {ReadCompanyChoice()};
        for (const CompanyChoice& c : companies_)
            lvCompanies->addTopLevelItem(new QTreeWidgetItem({c.name, c.path}));
        // On an empty list, topLevelItem(0) is null, which leaves no current item.
        lvCompanies->setCurrentItem(lvCompanies->topLevelItem(0));
        lvCompanies->resizeColumnToContents(0);
    });
    // This is outside Trapped, so it runs after a failure too.
    cmdSelect->setEnabled(!companies_.isEmpty());
}

void frmSelectCompany::cmdSelect_Click() {
    // With no current item the row is -1. Rows and companies_ share an index because both were
    // filled in the same order.
    const int row = lvCompanies->indexOfTopLevelItem(lvCompanies->currentItem());
    if (row < 0 || row >= companies_.size()) return;
    // The signal is emitted before CloseForm, so the receiver gets the choice while this window
    // still exists.
    emit chosen(companies_.at(row));
    CloseForm(this);
}

void frmSelectCompany::cmdCancel_Click() {
    CloseForm(this);
}

}  // namespace tolvane
