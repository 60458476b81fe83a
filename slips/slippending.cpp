/*
 * Finds a pending slip, one with a zero gross or tare weight whose kind differs from the chosen
 * weighing, and loads it for its second weighing. The slip is found either by the number typed or
 * from a list filtered by slip and vehicle patterns. Enter and Space in the number box, Enter in
 * the search boxes, and Enter or a double click in the list all end in TakePendingSlip.
 * TakePendingSlip loads the slip, shows the out date and time stamped from the clock, and focuses
 * the weight still to take. Store reads run inside Trapped, so a failed read returns early instead
 * of throwing.
 */
#include "slips/slipform.h"

#include "core/clock.h"
#include "core/errorbox.h"
#include "core/keyfilters.h"
#include "core/numbers.h"
#include "core/prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTreeWidget>

using namespace tolvane;

// Pending slips: the lookup by slip number, the list and its filters, and readying the second
// weighing of the slip found.

void SlipForm::txtVchNo_KeyDown(int keyCode) {
    // 13 and 32 are the Enter and Space key codes; any other key does nothing here.
    if (keyCode == 13)
        LookUpPendingSlip();
    else if (keyCode == 32)
        OpenPendingSearch();
}

void SlipForm::LookUpPendingSlip() {
    // Passing over a proposed or shown number with Enter looks for nothing the operator asked.
    if (!weighing_.looksUp(txtVchNo->text())) return;
    std::optional<double> id;
    // If the read failed, ran is false and the method returns without telling the operator or
    // moving focus.
    const bool ran = Trapped(ErrorBoxForm::First, [&] {
        SlipStore store = SlipStore::company();
        // Slip types the user may not view are left out. With duplicate numbers, the earliest by
        // Date and then VchNo is found.
        id = store.pendingSlipId(Val(txtVchNo->text()), cboGrossTare->currentText(),
                                 store.unseenTypes(kind_.slipType));
    });
    if (!ran) return;
    if (id) {
        TakePendingSlip(*id);
        return;
    }
    // Nothing is loaded and the typed number stays: it may be a new slip's own number, so once
    // told, the operator goes on to the next field as Enter does everywhere. A picked slip
    // keeps its own number, which no number looked up in vain replaces.
    EnterAsTab::keepFocus(this);
    // The message box is modal and the form may be destroyed while it is open; the null QPointer
    // then stops the rest.
    QPointer<SlipForm> self(this);
    TellNoPendingSlip(QStringLiteral("No. ") + NumberForm(Val(txtVchNo->text())));
    if (!self) return;
    // A number comes back only when a picked slip's own number must replace the typed one.
    if (const std::optional<double> own = weighing_.lookUpFailed())
        txtVchNo->setText(NumberForm(*own));
    txtVchNo->setFocus();
    // A synthetic Tab press moves focus onward, as Enter does elsewhere.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(txtVchNo, &tab);
}

void SlipForm::OpenPendingSearch() {
    fraSearch->show();
    SearchPendingSlips();
    // With no rows, focus stays where it was.
    if (lv1->topLevelItemCount() > 0) lv1->setFocus();
}

void SlipForm::SearchPendingSlips() {
    // Cleared first, so a failed read leaves an empty list rather than stale rows.
    lv1->clear();
    Trapped(ErrorBoxForm::First, [this] {
        SlipStore store = SlipStore::company();
        const QVector<Row> rows =
            store.pendingSlips(cboGrossTare->currentText(), txtSearch->text(), txtSearch1->text(),
                               store.unseenTypes(kind_.slipType));
        QList<QTreeWidgetItem*> items;
        items.reserve(rows.size());
        for (const Row& r : rows) {
            const QDateTime date = storedToDateTime(r.value(QStringLiteral("FromDate")));
            // VoucherID is column 6, which TakeFirstListedSlip and lv1_DblClick read back.
            auto* item = new QTreeWidgetItem(QStringList{
                SlipStore::valueText(r.value(QStringLiteral("VchNo"))),
                SlipStore::valueText(r.value(QStringLiteral("VehicleNo"))),
                SlipStore::valueText(r.value(QStringLiteral("SupplierName"))),
                SlipStore::valueText(r.value(QStringLiteral("GrossWt"))),
                SlipStore::valueText(r.value(QStringLiteral("TareWt"))),
                date.isValid() ? date.date().toString(QStringLiteral("dd-MM")) : QString(),
                SlipStore::valueText(r.value(QStringLiteral("VoucherID")))});
            for (int column : {2, 3, 4, 5}) item->setTextAlignment(column, Qt::AlignCenter);
            items << item;
        }
        lv1->addTopLevelItems(items);
    });
    // The focus stays where the operator types; Enter or a double click takes a row.
    if (lv1->topLevelItemCount() > 0) lv1->setCurrentItem(lv1->topLevelItem(0));
}

void SlipForm::SearchBox_KeyDown(int keyCode) {
    if (keyCode == 13) TakeFirstListedSlip();
}

void SlipForm::TakeFirstListedSlip() {
    if (lv1->topLevelItemCount() > 0) {
        // Enter takes row 0, the earliest match, whichever row is selected.
        TakePendingSlip(Val(lv1->topLevelItem(0)->text(6)));
        return;
    }
    EnterAsTab::keepFocus(this);
    QStringList typed;
    if (!txtSearch->text().isEmpty())
        typed << QStringLiteral("Slip No. \"%1\"").arg(txtSearch->text());
    if (!txtSearch1->text().isEmpty())
        typed << QStringLiteral("Vehicle No. \"%1\"").arg(txtSearch1->text());
    // With only "12" in the slip box and Gross chosen, this reads: No pending slip matching Slip
    // No. "12" is waiting for a Gross weighing.
    TellNoPendingSlip(typed.isEmpty()
                          ? QString()
                          : QStringLiteral("matching ") + typed.join(QStringLiteral(" and ")));
}

void SlipForm::TellNoPendingSlip(const QString& what) {
    QString text = QStringLiteral("No pending slip");
    if (!what.isEmpty()) text += QLatin1Char(' ') + what;
    text += QStringLiteral(" is waiting for a %1 weighing.").arg(cboGrossTare->currentText());
    MsgBox(text, Buttons::Ok, Icon::Information, windowTitle());
}

void SlipForm::lv1_KeyDown(int keyCode) {
    if (keyCode == 13) lv1_DblClick();
}

void SlipForm::lv1_DblClick() {
    const QList<QTreeWidgetItem*> selected = lv1->selectedItems();
    if (selected.isEmpty()) return;
    TakePendingSlip(Val(selected.first()->text(6)));
}

void SlipForm::TakePendingSlip(double voucherId) {
    // PrepareSecondWeighing runs even when the slip is not shown. On success, the entries snapshot
    // is taken after the out date and time are stamped, so those stamps do not count as unsaved
    // changes.
    const bool shown = ModifyFields(voucherId);
    PrepareSecondWeighing();
    if (shown) {
        weighing_.picked();
        WeighingStarted();
        TakeEntriesAsShown();
    }
    WeightBox(weighing_.weightToTake())->setFocus();
    EnterAsTab::keepFocus(this);
}

void SlipForm::PrepareSecondWeighing() {
    for (QWidget* w : {static_cast<QWidget*>(dtpToDate), toTimeSlot_,
                       static_cast<QWidget*>(lblTo1), static_cast<QWidget*>(lblTo2),
                       static_cast<QWidget*>(lblTo3), static_cast<QWidget*>(txtSecondCharges)})
        w->show();
    // A single clock read keeps the date and time consistent across midnight.
    const QDateTime now = tolvane::clock().now();
    dtpToDate->setDate(now.date());
    // The C locale keeps the time text free of the system's digits and separators.
    SetToTimeText(QLocale::c().toString(now.time(), kind_.timeFormat));
}
