#include "slips/frmmanual.h"

#include <QLineEdit>

using namespace tolvane;

frmManual::frmManual(QWidget* parent)
    : SlipForm({QStringLiteral("Manual Weight Slip"), QStringLiteral("MANUAL SLIP"),
                QStringLiteral("Manual"), QStringLiteral("Slip No. is not Valid"),
                QStringLiteral("hh:mm:ss AP"),
                Weighing::Source::Keyboard},
               parent) {
    setObjectName(QStringLiteral("frmManual"));
    auto makeTime = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(110);
        RegisterTimeBox(box);
        return box;
    };
    txtFromTime = makeTime("txtFromTime");
    txtToTime = makeTime("txtToTime");
    PlaceTimeControls(txtFromTime, txtToTime);
    Form_Load();
}

QString frmManual::FromTimeText() const { return txtFromTime->text(); }
void frmManual::SetFromTimeText(const QString& text) { txtFromTime->setText(text); }
QString frmManual::ToTimeText() const { return txtToTime->text(); }
void frmManual::SetToTimeText(const QString& text) { txtToTime->setText(text); }

QString frmManual::StoredTimeText(const QVariant& stored) const {
    return isNull(stored) ? QString() : stored.toString();
}

QString frmManual::ShownToTimeText(const QVariant& stored, bool pending) const {
    // A pending slip proposes the time of opening for its second weighing; a complete one
    // shows what is stored, so that a correction records no weighing that never happened.
    const QString text = StoredTimeText(stored);
    return text.isEmpty() && pending ? TimeNowText() : text;
}
