#include "slips/slipform.h"

#include "core/clock.h"
#include "core/errorbox.h"
#include "core/numbers.h"
#include "core/prompts.h"

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

using namespace tolvane;

// The slip on screen against the slip stored: a save takes the slip once, when Save is pressed,
// and no reading changes the window until it has ended; the entries the operator changed and
// has not saved are asked about before navigation leaves them; a print hands out only the slip
// as stored.

SlipForm::SaveUnderWay::SaveUnderWay(SlipForm* form) : form_(form) {
    form->saving_ = true;
}

SlipForm::SaveUnderWay::~SaveUnderWay() {
    if (!form_) return;
    form_->saving_ = false;
    if (const auto held = std::exchange(form_->heldReading_, std::nullopt))
        form_->TakeReading(*held);
}

void SlipForm::TakeReading(const std::optional<QString>& weight) {
    if (saving_) {
        heldReading_ = weight;
        return;
    }
    // Only a slip being weighed takes the reading; a shown slip keeps its stored weights.
    QLineEdit* weighed = WeighedBox();
    if (!weighed) return;
    weighed->setText(weight.value_or(QString()));
    if (!weight) txtNetWt->setText(QString());
}

SlipRecord SlipForm::SlipToSave() const {
    SlipRecord s = SlipFromControls();
    // A time the window proposed for a second weighing not taken stays on screen: the stored
    // slip has no out time (and keeps its date) until its second weight is saved.
    if (IsPending(s.grossWt, s.tareWt)) {
        if (shownRow_) {
            s.toDate = storedToDateTime(shownRow_->value(QStringLiteral("ToDate"))).date();
            s.toTime = StoredTimeText(shownRow_->value(QStringLiteral("ToTime")));
        } else {
            s.toTime.clear();
        }
    }
    // A new slip begun without Enter in Gross/Tare has no first-weighing time, and its dates
    // are those of the window's last clearing: it is weighed now, as it is saved.
    if (s.voucherId == 0 && s.fromTime.trimmed().isEmpty()) {
        const QDateTime now = tolvane::clock().now();
        s.fromDate = now.date();
        s.toDate = now.date();
        s.fromTime = QLocale::c().toString(now.time(), kind_.timeFormat);
    }
    return s;
}

void SlipForm::TakeEntriesAsShown() {
    try {
        entriesShown_ = SlipFromControls();
    } catch (const RuntimeError&) {
        // A box beyond any number: whatever the operator does next counts as a change.
        entriesShown_.reset();
    }
    KeepStoredWeight();
}

void SlipForm::KeepStoredWeight() {
    // Typing goes only into the weighing under way: a picked slip's stored weight stays.
    if (kind_.weights != Weighing::Source::Keyboard) return;
    const std::optional<WeightKind> kept = weighing_.keptWeight();
    for (WeightKind k : {WeightKind::Gross, WeightKind::Tare}) WeightBox(k)->setReadOnly(kept == k);
}

bool SlipForm::EntriesChanged() const {
    if (!entriesShown_) return true;
    try {
        SlipRecord now = SlipFromControls();
        // The kind chosen is the next weighing's, not an entry of the slip.
        now.grossTare = entriesShown_->grossTare;
        return !(now == *entriesShown_);
    } catch (const RuntimeError&) {
        return true;
    }
}

bool SlipForm::LeavingRefused() {
    if (!EntriesChanged()) return false;
    QString question;
    if (shownRow_)
        question = QStringLiteral(
                       "The changes to Slip No. %1 are not saved. Leave them and show "
                       "another slip?")
                       .arg(SlipStore::valueText(shownRow_->value(QStringLiteral("VchNo"))));
    else if (!txtVchNo->text().isEmpty())
        question = QStringLiteral("Slip No. %1 is not saved. Leave it and show another slip?")
                       .arg(txtVchNo->text());
    else
        question = QStringLiteral("This slip is not saved. Leave it and show another slip?");
    QPointer<SlipForm> self(this);
    const Answer answer =
        MsgBox(question, Buttons::YesNo, Icon::Question, windowTitle(), Answer::No);
    return !self || answer != Answer::Yes;
}

PrintedSlip SlipForm::PrintedSlipOf(const Row& stored) {
    const auto text = [&stored](const char* name) {
        const QVariant& v = stored.value(QString::fromLatin1(name));
        return isNull(v) ? QString() : v.toString();
    };
    const auto number = [&stored](const char* name) {
        return stored.value(QString::fromLatin1(name)).toDouble();
    };
    const auto date = [&stored](const char* name) {
        return storedToDateTime(stored.value(QString::fromLatin1(name))).date();
    };
    PrintedSlip p;
    p.grossTare = text("GrossTare");
    p.vchNo = NumberForm(number("VchNo"));
    p.grossWt = number("GrossWt");
    p.tareWt = number("TareWt");
    p.bagsWt = number("BagsWt");
    p.netWt = StoredNetWeight(p.grossWt, p.tareWt, p.bagsWt, number("NetWt"));
    p.firstCharges = number("FirstCharges");
    p.secondCharges = number("SecondCharges");
    p.bags = number("Bags");
    p.wpb = number("WPB");
    p.vehicleNo = text("VehicleNo");
    p.supplierName = text("SupplierName");
    p.buyerName = text("BuyerName");
    p.itemName = text("ItemName");
    p.fromDate = date("FromDate");
    p.toDate = date("ToDate");
    p.fromTime = text("FromTime");
    p.toTime = text("ToTime");
    p.challanNo = text("PurchaseBillNo");
    p.gatePassNo = text("GRRRNo");
    return p;
}

void SlipForm::PrintSlip(const PrintedSlip& slip) {
    // Every print (the button, its key, the print after Save) of the stored slip on show.
    if (SlipRefused(QStringLiteral("Print"))) return;
    emit printRequested();
    Trapped(ErrorBoxForm::Second, [&] { PrintSlipByRoute(slip); });
}

void SlipForm::cmdPrint_Click() {
    Trapped(ErrorBoxForm::First, [this] {
        if (!shownRow_ || SlipRefused(QStringLiteral("Print"))) return;
        const QString vchNo = SlipStore::valueText(shownRow_->value(QStringLiteral("VchNo")));
        // The driver's slip is a stored weighing; what is only on screen is none yet.
        if (EntriesChanged()) {
            MsgBox(QStringLiteral("Slip No. %1 has changes that are not saved: nothing was "
                                  "printed. Save the slip, then print it.")
                       .arg(vchNo),
                   Buttons::Ok, Icon::Exclamation, windowTitle());
            return;
        }
        OptionsSet = SlipStore::company().options();
        QPointer<SlipForm> self(this);
        if (OptionsSet.printAfterSave && OptionsSet.askBeforePrinting &&
            !AskYesNo(QStringLiteral("Do you wish to print Slip"),
                      QStringLiteral("Slip Print...?")))
            return;
        if (!self || !shownRow_) return;
        // Printed as stored now, and only while that is the slip as shown.
        const SlipStore::ShownRead stored = SlipStore::company().shownSlipNow(*shownRow_);
        if (!stored.same) {
            TellShownSlipChanged({false, stored.now, std::nullopt}, QStringLiteral("printed"),
                                 SlipToSave());
            return;
        }
        PrintSlip(PrintedSlipOf(*stored.now));
    });
}
