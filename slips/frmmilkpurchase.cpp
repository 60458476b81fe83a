#include "slips/frmmilkpurchase.h"


#include <QLabel>
#include <QLineEdit>
#include <QSerialPort>
#include <QTimer>

using namespace tolvane;

frmMilkPurchase::frmMilkPurchase(QWidget* parent)
    : SlipForm({QStringLiteral("Auto Weight Slip"), QStringLiteral("AUTO WEIGHT SLIP"),
                QStringLiteral("Auto"), QStringLiteral("Sales"),
                QStringLiteral("Slip No. if not Valid"), QStringLiteral("hh:mm AP")},
               parent) {
    setObjectName(QStringLiteral("frmMilkPurchase"));
    // The indicator fills the weights and the arithmetic the other two: no typing, no Tab stop.
    for (QLineEdit* b : {txtGrossWt, txtTareWt, txtBagsWt, txtNetWt}) {
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::ClickFocus);
    }
    auto makeTime = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(110);
        return l;
    };
    lblFromTime = makeTime("lblFromTime");
    lblToTime = makeTime("lblToTime");
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);
    MSComm2 = new QSerialPort(this);
    MSComm2->setObjectName(QStringLiteral("MSComm2"));
    PlaceTimeControls(lblFromTime, lblToTime);
    Form_Load();
}

QString frmMilkPurchase::FromTimeText() const { return lblFromTime->text(); }
void frmMilkPurchase::SetFromTimeText(const QString& text) { lblFromTime->setText(text); }
QString frmMilkPurchase::ToTimeText() const { return lblToTime->text(); }
void frmMilkPurchase::SetToTimeText(const QString& text) { lblToTime->setText(text); }

QString frmMilkPurchase::StoredTimeText(const QVariant& stored) const {
    if (isNull(stored)) throw RuntimeError(94, QStringLiteral("Invalid use of Null"));
    return stored.toString();
}

void frmMilkPurchase::BeginSlip() {
    SlipForm::BeginSlip();
    // From the first slip on the indicator is read until the window closes.
    Timer2->start();
}

void frmMilkPurchase::CloseScalePortIfOpen() {
    if (SlipStore::isYes(OptionsSet.value(QStringLiteral("OT20"))) && MSComm2->isOpen())
        MSComm2->close();
}

void frmMilkPurchase::LoadPortStep() {
    OptionsSet = SlipStore::company().options();
    CloseScalePortIfOpen();
}

void frmMilkPurchase::SavePortStep() { CloseScalePortIfOpen(); }

void frmMilkPurchase::ClosePortStep() {
    Timer2->stop();
    if (MSComm2->isOpen()) MSComm2->close();
}
