/*
 * Builds the company window and moves the four company fields between its boxes and CompanyStore.
 * Loading clears the boxes, opens the company database and fills them, remembering in shown_ what
 * was shown. Update sends shown_ as the loaded details, with the boxes' text as the edit. After
 * either a refused or a successful save, it clears and refills the boxes, so shown_ again matches
 * the stored row.
 */
#include "admin/frmcompany.h"

#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/forms.h"
#include "core/keyfilters.h"
#include "core/prompts.h"
#include "core/widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tolvane;

namespace {
// The most characters a user can type into each of the boxes.
constexpr int kTypingLimit = 50;
}  // namespace

frmCompany::frmCompany(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmCompany"));
    setWindowTitle(QStringLiteral("Company Information"));
    buildLayout();
    EnterAsTab::install(this);
    // Runs last in the constructor because it fills the boxes that buildLayout creates.
    Form_Load();
}

frmCompany::~frmCompany() = default;

void frmCompany::buildLayout() {
    lblHeader = makeHeader(this, QStringLiteral("COMPANY INFO"));
    auto box = [this](const char* name) {
        auto* b = named(new QLineEdit(this), name);
        TypingLimit::attach(b, kTypingLimit);
        // Width for about 44 average characters, set apart from the typing limit.
        b->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
        return b;
    };
    txtCompanyName = box("txtCompanyName");
    // Only the company name box gets the SafeTextKeyPress filter; the address and city boxes take
    // any key.
    KeyPressFilter::attach(txtCompanyName, dbModule::SafeTextKeyPress);
    txtAddress = box("txtAddress");
    txtAddress2 = box("txtAddress2");
    txtCity = box("txtCity");
    cmdUpdate = makeButton(this, "cmdUpdate", QStringLiteral("&Update"), "document-save", true);
    cmdClose = makeButton(this, "cmdClose", QStringLiteral("&Close"), "window-close", true);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmCompany::cmdUpdate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCompany::cmdClose_Click);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setContentsMargins(12, 12, 12, 12);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("Company"), txtCompanyName);
    form->addRow(QStringLiteral("Address"), txtAddress);
    // The second address line has no label of its own.
    form->addRow(QString(), txtAddress2);
    form->addRow(QStringLiteral("City"), txtCity);
    auto* Frame8 = new QHBoxLayout;
    Frame8->addStretch();
    Frame8->addWidget(cmdUpdate);
    Frame8->addWidget(cmdClose);
    Frame8->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(lblHeader);
    outer->addLayout(form);
    outer->addLayout(Frame8);
    // A fixed size, as large as the contents need.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void frmCompany::Form_Load() {
    Trapped([this] {
        // The steps run in one lambda, so a throw from OpenCompanyDatabase stops before
        // ShowCompany is reached.
        ClearTextBoxes();
        dbModule::OpenCompanyDatabase();
        ShowCompany();
    });
}

void frmCompany::ClearTextBoxes() {
    for (QLineEdit* b : {txtCompanyName, txtAddress, txtAddress2, txtCity}) b->clear();
}

void frmCompany::ShowCompany() {
    Trapped([this] {
        const CompanyDetails d = CompanyStore::company().load();
        // shown_ changes only when load returns; a throw from load (no row) leaves shown_ and the
        // boxes as they were.
        shown_ = d;
        txtCompanyName->setText(d.companyName);
        txtAddress->setText(d.address);
        txtAddress2->setText(d.address2);
        txtCity->setText(d.city);
    });
}

CompanyDetails frmCompany::SaveCompanyFields() const {
    // The order follows CompanyDetails: companyName, address, address2, city.
    return {txtCompanyName->text(), txtAddress->text(), txtAddress2->text(), txtCity->text()};
}

void frmCompany::cmdUpdate_Click() {
    Trapped([this] {
        // Blanks count as a name; only an empty box is refused.
        if (txtCompanyName->text().isEmpty()) {
            MsgBox(QStringLiteral("Fill up Company Name"), Buttons::Ok, Icon::Information,
                   windowTitle());
            txtCompanyName->setFocus();
            return;
        }
        // Passing shown_ rather than a fresh load lets save tell the fields changed in this window
        // from those another program changed meanwhile.
        if (!CompanyStore::company().save(shown_, SaveCompanyFields())) {
            MsgBox(QStringLiteral("Another user changed some of the company details you changed "
                                  "here since this window showed them: nothing was saved. The "
                                  "details are shown again as they are now; make your changes "
                                  "again and update."),
                   Buttons::Ok, Icon::Exclamation, windowTitle());
            // Clearing first means that if the reload throws, the boxes stay empty rather than
            // holding the refused edit.
            ClearTextBoxes();
            ShowCompany();
            return;
        }
        // Sets the close button's caption back to &Close after a save.
        cmdClose->setText(QStringLiteral("&Close"));
        ClearTextBoxes();
        // The boxes are refilled from the row rather than from save's result, so fields kept from
        // another program show as stored.
        ShowCompany();
        MsgBox(QStringLiteral("Company Updated"), Buttons::Ok, Icon::Information, windowTitle());
    });
}

void frmCompany::cmdClose_Click() {
    CloseForm(this);
}
