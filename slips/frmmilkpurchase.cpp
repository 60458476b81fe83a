#include "slips/frmmilkpurchase.h"

#include "core/errorbox.h"
#include "slips/scaleport.h"
#include "slips/weighing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

using namespace tolvane;

frmMilkPurchase::frmMilkPurchase(QWidget* parent)
    : SlipForm(
          {QStringLiteral("Auto Weight Slip"), QStringLiteral("AUTO WEIGHT SLIP"),
           QStringLiteral("Auto"), QStringLiteral("Slip No. if not Valid"),
           QStringLiteral("hh:mm AP"), Weighing::Source::Indicator},
          parent) {
    setObjectName(QStringLiteral("frmMilkPurchase"));
    // The heading shows the indicator's text, which must never be taken for markup, nor size
    // the window however long it is.
    lblHeader->setTextFormat(Qt::PlainText);
    lblHeader->setSizePolicy(QSizePolicy::Ignored, lblHeader->sizePolicy().verticalPolicy());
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
    MSComm2 = new ScalePort(this);
    MSComm2->setObjectName(QStringLiteral("MSComm2"));
    connect(Timer2, &QTimer::timeout, this, &frmMilkPurchase::Timer2_Timer);
    connect(MSComm2, &ScalePort::inputArrived, this, &frmMilkPurchase::MSComm2_InputArrived);
    connect(MSComm2, &ScalePort::readingFailed, this, &frmMilkPurchase::ReportTickError);
    connect(MSComm2, &ScalePort::noWeightArrived, this, &frmMilkPurchase::MSComm2_NoWeight);
    connect(MSComm2, &ScalePort::waitExpired, this, &frmMilkPurchase::MSComm2_WaitExpired);
    // A print reads the slip as it stands; a reading still waiting is given up.
    connect(this, &SlipForm::printRequested, this, [this] {
        if (MSComm2->Waiting()) MSComm2->Close();
    });
    PlaceTimeControls(lblFromTime, lblToTime);
    Form_Load();
}

QString frmMilkPurchase::FromTimeText() const {
    return lblFromTime->text();
}
void frmMilkPurchase::SetFromTimeText(const QString& text) {
    lblFromTime->setText(text);
}
QString frmMilkPurchase::ToTimeText() const {
    return lblToTime->text();
}
void frmMilkPurchase::SetToTimeText(const QString& text) {
    lblToTime->setText(text);
}

QString frmMilkPurchase::StoredTimeText(const QVariant& stored) const {
    if (isNull(stored)) throw RuntimeError(94, QStringLiteral("Invalid use of Null"));
    return stored.toString();
}

void frmMilkPurchase::WeighingStarted() {
    // From the first slip on the indicator is read until the window closes.
    Timer2->start();
}

void frmMilkPurchase::CloseScalePortIfOpen() {
    if (OptionsSet.scaleOn && MSComm2->PortOpen()) MSComm2->Close();
}

void frmMilkPurchase::LoadPortStep() {
    OptionsSet = SlipStore::company().options();
    CloseScalePortIfOpen();
    if (OptionsSet.scaleOn) SetupScalePort();
}

void frmMilkPurchase::SetupScalePort() {
    // The setting being applied when a failure comes; empty once all are.
    QString unusable;
    try {
        OptionsSet = SlipStore::company().options();
        unusable = QStringLiteral("BAUD RATE \"%1\"").arg(OptionsSet.baudRate);
        MSComm2->SetSettings(OptionsSet.baudRate + QStringLiteral(",n,8,1"));
        unusable = isNull(OptionsSet.comPort)
                       ? QStringLiteral("COM PORT (NONE)")
                       : QStringLiteral("COM PORT \"%1\"").arg(OptionsSet.comPort.toString());
        MSComm2->SetCommPort(ScalePort::PortNumberOf(OptionsSet.comPort));
        unusable.clear();
    } catch (const std::exception&) {
        // unusable names the setting that failed.
    }
    // A port set up only in part would read another port, or the indicator at another rate:
    // the window reads nothing and says why.
    portUnusable_ = !unusable.isEmpty();
    if (portUnusable_)
        lblHeader->setText(unusable + QStringLiteral(" CANNOT BE USED - SEE SETTINGS"));
}

void frmMilkPurchase::SavePortStep() {
    CloseScalePortIfOpen();
}

void frmMilkPurchase::ClosePortStep() {
    Timer2->stop();
    if (MSComm2->PortOpen()) MSComm2->Close();
}

void frmMilkPurchase::Timer2_Timer() {
    // One reading at a time; a tick that comes while one waits or shows its box lets it be.
    if (tickBusy_ || portUnusable_ || MSComm2->Waiting()) return;
    try {
        if (!OptionsSet.pollScale) return;
        if (MSComm2->PortOpen()) MSComm2->Close();
        if (MSComm2->BeginReading()) heardNoWeight_ = false;
    } catch (const std::exception& e) {
        ReportTickError(AsRuntimeError(e));
    }
}

void frmMilkPurchase::MSComm2_InputArrived(const QString& text) {
    tickBusy_ = true;
    QPointer<frmMilkPurchase> self(this);
    try {
        ShowReadingInHeading(text);
        // A weight box's change recomputes the weights, which may show a box of its own.
        TakeReading(WeightInFrame(text));
        if (!self) return;
        MSComm2->Close();
    } catch (const std::exception& e) {
        if (!self) return;
        tickBusy_ = false;
        ReportTickError(AsRuntimeError(e));
        return;
    }
    tickBusy_ = false;
}

void frmMilkPurchase::ShowReadingInHeading(const QString& text) {
    // Line ends and other control characters of the frame would break the heading into lines.
    QString line = text;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    lblHeader->setText(line.trimmed());
}

void frmMilkPurchase::MSComm2_NoWeight(const QString& text) {
    // The heading shows what the indicator sends, so that a text no weight can be read from is
    // seen; the weight box takes nothing of it.
    heardNoWeight_ = true;
    ShowReadingInHeading(text);
}

void frmMilkPurchase::MSComm2_WaitExpired() {
    // A line that sent only frames without a weight is as good as a silent one; its heading
    // keeps the text it sent.
    if (!heardNoWeight_) lblHeader->setText(QStringLiteral("INDICATOR NOT ANSWERING"));
    TakeReading(std::nullopt);
}

void frmMilkPurchase::ShowNotAnswering() {
    lblHeader->setText(QStringLiteral("INDICATOR NOT ANSWERING"));
    // The last reading may no longer be on the platform; it must not be saved.
    TakeReading(std::nullopt);
}

void frmMilkPurchase::ReportTickError(const RuntimeError& e) {
    ShowNotAnswering();
    if (!MSComm2->ClaimFailureReport()) return;
    // The box is modal; ticks that come while it shows do nothing.
    tickBusy_ = true;
    QPointer<frmMilkPurchase> self(this);
    ShowErrorBox(e, ErrorBoxForm::Second);
    if (self) tickBusy_ = false;
}
