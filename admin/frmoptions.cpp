/*
 * Builds the settings window and binds thirteen controls to named option fields through bound_,
 * with the SMS time kept apart in dtpTime. Loading reads the whole SettingsRecord into settings_
 * and shows each bound field. Saving copies settings_, overwrites the bound fields and the time
 * from the controls, and passes the old and new records to OptionsStore::save. On success
 * settings_ becomes the stored record, and only controls whose stored value differs from what was
 * sent are shown again. On a conflict every control is reloaded.
 */
#include "admin/frmoptions.h"

#include "core/clock.h"
#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/forms.h"
#include "core/keyfilters.h"
#include "core/options.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "core/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tolvane;

namespace {

// The field's control shows what the record holds for it.
void showValue(QWidget* control, const OptionControl& value) {
    // Dispatches on the control's class: a check box takes ticked, an editable combo its text, a
    // fixed combo the index in item, a line edit the text; any other widget is left as it is.
    if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setChecked(value.ticked);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // cboBaudRate is editable, so it can show a stored rate that is not one of its list items;
        // cboComPortWeight is not editable and shows the stored item by index.
        if (combo->isEditable())
            combo->setEditText(value.text);
        else
            combo->setCurrentIndex(value.item);
    } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->setText(value.text);
    }
}

// Reads a control back into the same OptionControl shape; a combo fills both item and text, and
// any part the control has no share in stays as a default-constructed OptionControl holds it.
OptionControl valueOf(const QWidget* control) {
    OptionControl value;
    if (auto* check = qobject_cast<const QCheckBox*>(control)) {
        value.ticked = check->isChecked();
    } else if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        value.item = combo->currentIndex();
        value.text = combo->currentText();
    } else if (auto* box = qobject_cast<const QLineEdit*>(control)) {
        value.text = box->text();
    }
    return value;
}

// Digits and backspace.
void BaudRateKeyPress(int& k) {
    // The key code is changed in place: backspace (8) and the digits pass, anything else becomes
    // 0; e.g. '7' stays 55, '.' becomes 0.
    if (!(k == 8 || (k >= '0' && k <= '9'))) k = 0;
}

}  // namespace

frmOptions::frmOptions(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("SETTINGS"));
    buildLayout();
    EnterAsTab::install(this);
    Form_Load();
}

frmOptions::~frmOptions() = default;

void frmOptions::buildLayout() {
    auto check = [this](const char* name, const QString& caption) {
        return named(new QCheckBox(caption, this), name);
    };
    auto box = [this](const char* name) { return named(new QLineEdit(this), name); };

    lblHeader = makeHeader(this, QStringLiteral("SETTINGS"));

    Frame3 = named(new QGroupBox(QStringLiteral("Weighbridge"), this), "Frame3");
    chkOT2 = check("chkOT2", QStringLiteral("Print Slip After Save"));
    chkAskForBillPrinting =
        check("chkAskForBillPrinting", QStringLiteral("Ask before Slip Printing"));
    chkOT3 = check("chkOT3", QStringLiteral("User Defined Printing Format"));
    chkOT4 = check("chkOT4", QStringLiteral("Send Slip Directly to Printer [No Preview]"));
    chkClassicalPrinting =
        check("chkClassicalPrinting", QStringLiteral("Use Classical Printing Technology"));
    chkTareWeight =
        check("chkTareWeight", QStringLiteral("Pick Tare Weight when same Vehicle comes again"));
    chkPickWeight = check("chkPickWeight", QStringLiteral("Pick Weight Automatically From Scale"));
    cboComPortWeight = named(new QComboBox(this), "cboComPortWeight");
    // The port and baud lists come from the option field definitions for OT21 and OT34, so the
    // choices match what the options code knows.
    cboComPortWeight->addItems(OptionFieldNamed(QStringLiteral("OT21")).items);
    // No item is selected until LoadOptionsIntoControls shows the stored one.
    cboComPortWeight->setCurrentIndex(-1);
    lblComPortDevice = named(new QLabel(this), "lblComPortDevice");
    lblComPortDevice->setToolTip(
        QStringLiteral("The device this port number opens on this computer"));
    lblComPortDevice->setForegroundRole(QPalette::PlaceholderText);
    cboBaudRate = named(new QComboBox(this), "cboBaudRate");
    cboBaudRate->setEditable(true);
    // NoInsert keeps a typed rate as edit text only; it is never added to the list.
    cboBaudRate->setInsertPolicy(QComboBox::NoInsert);
    cboBaudRate->addItems(OptionFieldNamed(QStringLiteral("OT34")).items);
    cboBaudRate->setEditText(QString());
    // A baud rate is a whole number: anything else would only keep the port from opening. Keys
    // typed into the list reach the list itself, which hands them to its edit directly, so the
    // filter sits on the list.
    KeyPressFilter::attach(cboBaudRate, BaudRateKeyPress);
    {
        auto* v = new QVBoxLayout(Frame3);
        for (QCheckBox* c : {chkOT2, chkAskForBillPrinting, chkOT3, chkOT4, chkClassicalPrinting,
                             chkTareWeight, chkPickWeight})
            v->addWidget(c);
        auto* port = new QFormLayout;
        port->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        port->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
        auto* portRow = new QHBoxLayout;
        portRow->addWidget(cboComPortWeight);
        portRow->addWidget(lblComPortDevice, 1);
        port->addRow(QStringLiteral("COM Port (Weight)"), portRow);
        port->addRow(QStringLiteral("Baud Rate"), cboBaudRate);
        v->addSpacing(6);
        v->addLayout(port);
        v->addStretch();
    }

    fraSMSAPI =
        named(new QGroupBox(QStringLiteral("Integrate Your SMS API in This Software"), this),
              "fraSMSAPI");
    txtSMSAPI = box("txtSMSAPI");
    txtPart2 = box("txtPart2");
    txtPart3 = box("txtPart3");
    txtOwnerMobile = box("txtOwnerMobile");
    dtpTime = named(new DateTimePicker(this), "dtpTime");
    dtpTime->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
    // Until a time is stored: six in the evening. Only the time of day counts.
    dtpTime->setDateTime(QDateTime(tolvane::clock().now().date(), QTime(18, 0)));
    {
        auto* g = new QGridLayout(fraSMSAPI);
        g->setColumnStretch(1, 1);
        auto* api = new QLabel(QStringLiteral("SMS API"), this);
        QFont bold = api->font();
        bold.setBold(true);
        api->setFont(bold);
        g->addWidget(api, 0, 0, 1, 2);
        int row = 1;
        for (auto [caption, edit] : {std::pair{"Part 1", txtSMSAPI}, std::pair{"Part 2", txtPart2},
                                     std::pair{"Part 3", txtPart3}}) {
            auto* l = new QLabel(QString::fromLatin1(caption), this);
            l->setBuddy(edit);
            g->addWidget(l, row, 0, Qt::AlignRight);
            g->addWidget(edit, row++, 1);
        }
        // The gateway's address is long: its box gets more room than the others.
        txtSMSAPI->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
        auto* mobile = new QHBoxLayout;
        mobile->addWidget(txtOwnerMobile, 1);
        mobile->addWidget(new QLabel(QStringLiteral("at"), this));
        mobile->addWidget(dtpTime);
        auto* l = new QLabel(QStringLiteral("Send Auto SMS on this Mobile No."), this);
        l->setBuddy(txtOwnerMobile);
        g->addWidget(l, row++, 0, 1, 2);
        g->addLayout(mobile, row++, 0, 1, 2);
        g->setRowStretch(row, 1);
    }

    cmdUpdate = makeButton(this, "cmdUpdate", QStringLiteral("&Save"), "document-save", true);
    cmdClose = makeButton(this, "cmdClose", QString(), "window-close", true);
    cmdClose->setToolTip(QStringLiteral("Close"));
    cmdClose->setAccessibleName(QStringLiteral("Close"));
    // Without a theme icon for window-close the button would be blank, so it falls back to the
    // text X.
    if (cmdClose->icon().isNull()) cmdClose->setText(QStringLiteral("X"));
    connect(cmdUpdate, &QPushButton::clicked, this, &frmOptions::cmdUpdate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmOptions::cmdClose_Click);
    // The device label follows every index change, including the one LoadOptionsIntoControls makes
    // when it shows the stored port.
    connect(cboComPortWeight, &QComboBox::currentIndexChanged, this, &frmOptions::showPortDevice);

    auto* groups = new QHBoxLayout;
    groups->addWidget(Frame3);
    groups->addWidget(fraSMSAPI, 1);
    auto* Frame8 = new QHBoxLayout;
    Frame8->addStretch();
    Frame8->addWidget(cmdUpdate);
    Frame8->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(lblHeader);
    outer->addLayout(groups, 1);
    outer->addLayout(Frame8);

    // Field name to control: load, save and the after-save refresh all walk this list, so a field
    // added here is read, written and refreshed together.
    bound_ = {{QStringLiteral("OT2"), chkOT2},
              {QStringLiteral("AskForBillPrinting"), chkAskForBillPrinting},
              {QStringLiteral("OT3"), chkOT3},
              {QStringLiteral("OT4"), chkOT4},
              {QStringLiteral("OT19"), chkClassicalPrinting},
              {QStringLiteral("OT22"), chkTareWeight},
              {QStringLiteral("OT20"), chkPickWeight},
              {QStringLiteral("OT21"), cboComPortWeight},
              {QStringLiteral("OT34"), cboBaudRate},
              {QStringLiteral("OT11"), txtSMSAPI},
              {QStringLiteral("OT12"), txtPart2},
              {QStringLiteral("OT13"), txtPart3},
              {QStringLiteral("OT33"), txtOwnerMobile}};

    const QList<QWidget*> tabOrder = {chkOT2,
                                      chkAskForBillPrinting,
                                      chkOT3,
                                      chkOT4,
                                      chkClassicalPrinting,
                                      chkTareWeight,
                                      chkPickWeight,
                                      cboComPortWeight,
                                      cboBaudRate,
                                      txtSMSAPI,
                                      txtPart2,
                                      txtPart3,
                                      txtOwnerMobile,
                                      dtpTime,
                                      cmdUpdate,
                                      cmdClose};
    // Chains each widget in tabOrder to the next, so Tab follows the screen group by group and
    // ends on the two buttons.
    QWidget* prev = nullptr;
    for (QWidget* w : tabOrder) {
        if (prev) setTabOrder(prev, w);
        prev = w;
    }
}

void frmOptions::Form_Load() {
    Trapped(ErrorBoxForm::Second, [this] {
        ClearTextBoxes();
        dbModule::OpenCompanyDatabase();
        LoadOptionsIntoControls();
    });
}

void frmOptions::ClearTextBoxes() {
    // Only the four line edits are cleared; the check boxes and lists keep their state until
    // LoadOptionsIntoControls sets them.
    for (QLineEdit* b : {txtSMSAPI, txtPart2, txtPart3, txtOwnerMobile}) b->clear();
}

void frmOptions::LoadOptionsIntoControls() {
    Trapped(ErrorBoxForm::Second, [this] {
        // settings_ keeps the whole row, the fields not on screen included, so that a save writes
        // them back as loaded.
        settings_ = OptionsStore::company().load();
        for (const auto& [field, control] : std::as_const(bound_))
            showValue(control, settings_.fields.value(field));
        // An invalid stored time leaves the picker as it is: six in the evening on first load.
        if (settings_.smsTime.isValid()) dtpTime->setDateTime(settings_.smsTime);
    });
}

SettingsRecord frmOptions::SaveOptionsToRecord() const {
    // Starting from settings_ carries the fields not on screen through unchanged.
    SettingsRecord s = settings_;
    for (const auto& [field, control] : bound_) s.fields.insert(field, valueOf(control));
    // The picker's whole date and time is stored, though only the time of day counts.
    s.smsTime = dtpTime->dateTime();
    return s;
}

void frmOptions::cmdUpdate_Click() {
    Trapped(ErrorBoxForm::Second, [this] {
        // The rate is checked before any control is read, so a refused rate writes nothing.
        if (!BaudRateUsable()) return;
        const SettingsRecord s = SaveOptionsToRecord();
        // settings_ is the record as loaded and s the one edited; save weighs both against what is
        // stored now.
        const auto stored = OptionsStore::company().save(settings_, s);
        if (!stored) {
            MsgBox(QStringLiteral("Another user changed some of the settings you changed here "
                                  "since this window showed them: nothing was saved. The "
                                  "settings are shown again as they are now; make your changes "
                                  "again and save."),
                   Buttons::Ok, Icon::Exclamation, windowTitle());
            // After a conflict every control is reloaded, so the changes made on screen are
            // dropped and must be made again.
            LoadOptionsIntoControls();
            return;
        }
        // settings_ now holds the row as stored, so the next save compares against it.
        settings_ = *stored;
        ShowChangedElsewhere(s);
        MsgBox(QStringLiteral("Options updated"), Buttons::Ok, Icon::Information, windowTitle());
    });
}

// Compares, field by field, the stored form of what was sent with what is stored now. Only where
// they differ is the control set again. For example, another program ticked OT3 while this window
// sent it unticked and unchanged; the save kept the tick, so chkOT3 is ticked again. Controls that
// match keep their state.
void frmOptions::ShowChangedElsewhere(const SettingsRecord& saved) {
    for (const auto& [field, control] : std::as_const(bound_)) {
        const OptionField& f = OptionFieldNamed(field);
        const OptionControl now = settings_.fields.value(field);
        // Both sides go through StoredOption, so the test is on values as the row holds them, not
        // as the controls hold them.
        if (StoredOption(f, now) != StoredOption(f, saved.fields.value(field)))
            showValue(control, now);
    }
    // The time is set again only when it differs from what was sent and is valid.
    if (settings_.smsTime != saved.smsTime && settings_.smsTime.isValid())
        dtpTime->setDateTime(settings_.smsTime);
}

bool frmOptions::BaudRateUsable() {
    // An empty box would be stored and read as 9600 without a word: it is refused too.
    const QString rate = cboBaudRate->currentText();
    // BaudRateOf decides which rates are usable; the message only quotes kLowestBaudRate and
    // kHighestBaudRate.
    if (BaudRateOf(rate)) return true;
    const QString what = rate.isEmpty()
                             ? QStringLiteral("The Baud Rate is empty")
                             : QStringLiteral("The Baud Rate \"%1\" cannot be used").arg(rate);
    MsgBox(QStringLiteral("%1: type a whole number from %2 to %3, such as 9600. Nothing was saved.")
               .arg(what)
               .arg(kLowestBaudRate)
               .arg(kHighestBaudRate),
           Buttons::Ok, Icon::Exclamation, windowTitle());
    cboBaudRate->setFocus();
    // Selecting the text lets the user type the new rate over the refused one.
    cboBaudRate->lineEdit()->selectAll();
    return false;
}

void frmOptions::cmdClose_Click() {
    CloseForm(this);
}

void frmOptions::showPortDevice() {
    // toInt gives 0 for an empty or non-numeric item, and any port of 0 or less clears the label;
    // e.g. "3" shows "opens " followed by SerialDevicePath(3).
    const int port = cboComPortWeight->currentText().toInt();
    lblComPortDevice->setText(port > 0 ? QStringLiteral("opens %1").arg(SerialDevicePath(port))
                                       : QString());
}
