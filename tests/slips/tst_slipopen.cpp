// Opening a stored slip: which window ModifyVoucher opens, the rights ModifyFields applies to
// the buttons, the shared navigation set, and loads that fail.
#include "core/errorbox.h"
#include "slips/modifyvoucher.h"
#include "tests/slips/storedslips.h"

#include <QGroupBox>

using namespace tolvane;
using namespace slipfixture;

// Tests how a stored slip is opened, against a fresh database in each test: slips are stored with
// addVoucher, rights are set with grant, and then ModifyVoucher or a window's ModifyFields is
// called. Each test checks the resulting windows, boxes, buttons and prompts. ModifyVoucher
// chooses the window from the stored TransactionType and OT1 and opens a new window on each call.
// ModifyFields loads one slip into a window that already exists and applies the Add, Modify,
// Delete and Print rights to its buttons. modVoucherModify::NavigationSet is shared, so a load in
// one window decides what another window shows when it is called without an identifier. A load
// that fails must leave one error box and a cleared window.
Q_DECLARE_METATYPE(QVariant)

namespace {


// Every text the window shows for a slip, so "cleared" can be checked whole. The two computed
// results show 0 on an empty slip.
QStringList shownTexts(SlipForm* w) {
    QStringList out;
    // Only boxes whose object names start with txt are read. Each non-empty one is listed as
    // name=text, so a failing comparison shows which box kept a value.
    for (QLineEdit* b : w->findChildren<QLineEdit*>()) {
        // The window computes the bags and net weights, and they read 0 on an empty slip. A 0
        // there is skipped, but any other value in them is still listed.
        const bool computed = b->objectName() == "txtBagsWt" || b->objectName() == "txtNetWt";
        if (b->objectName().startsWith("txt") && !b->text().isEmpty() &&
            !(computed && b->text() == "0"))
            out << b->objectName() + "=" + b->text();
    }
    // The four combo boxes are listed by their current text, so a cleared window must also have
    // emptied the vehicle, supplier, buyer and item.
    for (const char* name : {"cboVehicleNo", "cboSupplierName", "cboBuyerName", "cboItemName"})
        if (!combo(w, name)->currentText().isEmpty())
            out << QString(name) + "=" + combo(w, name)->currentText();
    // Both times are read through the window's accessors rather than a widget lookup. Each is
    // listed under a fixed label only when it is non-empty.
    if (!w->FromTimeText().isEmpty()) out << "from time=" + w->FromTimeText();
    if (!w->ToTimeText().isEmpty()) out << "to time=" + w->ToTimeText();
    return out;
}
}  // namespace

// Each private slot is one Qt Test case. A slot ending in _data supplies rows, and the slot of the
// same name runs once per row, reading each column back through QFETCH.
class tst_SlipOpen : public QObject {
    Q_OBJECT
private slots:
    // Only the exact kind "Weight Slip" with the exact slip type "Auto" or "Manual" opens a
    // window. Lower case, capitals, Null, another type, another kind and a missing identifier all
    // expect none. The View denials show which entry governs which window: denying Sales blocks
    // Auto but not Manual, and denying Purchase blocks Manual but not Auto.
    void modifyVoucher_data() {
        QTest::addColumn<QVariant>("transactionType");
        QTest::addColumn<QVariant>("slipType");
        QTest::addColumn<double>("opened");
        QTest::addColumn<QString>("viewDenied");  // the entry whose View is "N"
        QTest::addColumn<QString>("window");      // the class opened, "" for none
        const QVariant slip("Weight Slip");
        QTest::newRow("Auto") << slip << QVariant("Auto") << 15.0 << "" << "frmMilkPurchase";
        QTest::newRow("Manual") << slip << QVariant("Manual") << 15.0 << "" << "frmManual";
        QTest::newRow("auto in lower case") << slip << QVariant("auto") << 15.0 << "" << "";
        QTest::newRow("MANUAL in capitals") << slip << QVariant("MANUAL") << 15.0 << "" << "";
        QTest::newRow("Null slip type") << slip << QVariant() << 15.0 << "" << "";
        QTest::newRow("another slip type") << slip << QVariant("Milk") << 15.0 << "" << "";
        QTest::newRow("not a weigh slip") << QVariant("Sales Invoice") << QVariant("Auto") << 15.0 << "" << "";
        QTest::newRow("kind in another case") << QVariant("weight slip") << QVariant("Auto") << 15.0 << "" << "";
        // Only slip 15 is stored, so 16 names no row. This row expects no window and, like every
        // row, no prompt.
        QTest::newRow("no such identifier") << slip << QVariant("Auto") << 16.0 << "" << "";
        QTest::newRow("Sales View N / Auto") << slip << QVariant("Auto") << 15.0 << "Sales" << "";
        QTest::newRow("Sales View N / Manual") << slip << QVariant("Manual") << 15.0 << "Sales" << "frmManual";
        QTest::newRow("Purchase View N / Manual") << slip << QVariant("Manual") << 15.0 << "Purchase" << "";
        QTest::newRow("Purchase View N / Auto") << slip << QVariant("Auto") << 15.0 << "Purchase" << "frmMilkPurchase";
    }
    void modifyVoucher() {
        QFETCH(QVariant, transactionType);
        QFETCH(QVariant, slipType);
        QFETCH(double, opened);
        QFETCH(QString, viewDenied);
        QFETCH(QString, window);
        Env env;
        OpenedWindows windows;
        // Every row starts from the same stored slip, identifier 15 and slip number 12. Only the
        // two fields the row varies are then overwritten, so only they decide the outcome.
        Fields f = storedSlip(15, "Auto", 12);
        setField(f, "TransactionType", transactionType);
        setField(f, "OT1", slipType);
        addVoucher(env.db(), f);
        // The arguments after the entry are Add, Modify, Delete, View and Print, so this denies
        // the View right alone.
        if (!viewDenied.isEmpty()) grant(env.db(), viewDenied, "Y", "Y", "Y", "N", "Y");
        ModifyVoucher(opened);
        // No row may raise a prompt, not even one that opens nothing.
        QCOMPARE(env.prompts.asked().size(), 0);
        const QList<SlipForm*> open = openSlipWindows();
        if (window.isEmpty()) {
            QVERIFY(open.isEmpty());
            return;
        }
        QCOMPARE(open.size(), 1);
        SlipForm* w = open.first();
        // The window is identified by its object name, which the rows give as frmMilkPurchase for
        // Auto and frmManual for Manual.
        QCOMPARE(w->objectName(), window);
        QVERIFY(w->isVisible());
        QCOMPARE(box(w, "txtVoucherID")->text(), QString("15"));
        QCOMPARE(box(w, "txtVchNo")->text(), QString("12"));
        // The gross 15200 comes from the storedSlip fixture. Seeing it proves the row's fields
        // were loaded, not only its identifier.
        QCOMPARE(box(w, "txtGrossWt")->text(), QString("15200"));
        QVERIFY(button(w, "cmdPrint")->isEnabled());
        QVERIFY(button(w, "cmdDelete")->isEnabled());
        // Each call opens a further window, also for a slip that is open already.
        ModifyVoucher(opened);
        QCOMPARE(openSlipWindows().size(), 2);
    }

    // Renaming the table makes the load's query fail. Exactly one box is expected: its text starts
    // with the error number, then a carriage return, then the database's own message. No window
    // may be left open.
    void modifyVoucherFailure() {
        Env env;
        OpenedWindows windows;
        addVoucher(env.db(), storedSlip(15, "Auto", 12));
        env.db().executeScript("ALTER TABLE Voucher RENAME TO VoucherGone;");
        ModifyVoucher(15);
        QCOMPARE(env.prompts.asked().size(), 1);
        QVERIFY(env.prompts.lastMessage().text.startsWith("Error No. : 1\rno such table: Voucher"));
        QVERIFY(openSlipWindows().isEmpty());
    }

    // The window's own entry decides; the other entry is denied everything to prove it.
    void rightsOnTheButtons_data() {
        // Rows repeat for both windows. Only an exact "N" hides a button, so lower-case n and Null
        // leave all three shown. Save is hidden when Modify is "N". It is also hidden when Add is
        // "N" and Modify is anything but an exact "Y", so Null or "y" then hide it.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QVariant>("add");
        QTest::addColumn<QVariant>("modify");
        QTest::addColumn<QVariant>("del");
        QTest::addColumn<QVariant>("print");
        QTest::addColumn<bool>("saveShown");
        QTest::addColumn<bool>("deleteShown");
        QTest::addColumn<bool>("printShown");
        const QVariant y("Y"), n("N"), null;
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            QTest::addRow("all Y / %s", k) << w << y << y << y << y << true << true << true;
            QTest::addRow("Add N, Modify Y / %s", k) << w << n << y << y << y << true << true << true;
            QTest::addRow("Add N, Modify Null / %s", k) << w << n << null << y << y << false << true << true;
            QTest::addRow("Add N, Modify y / %s", k) << w << n << QVariant("y") << y << y << false << true << true;
            QTest::addRow("Add Y, Modify N / %s", k) << w << y << n << y << y << false << true << true;
            QTest::addRow("Delete N / %s", k) << w << y << y << n << y << true << false << true;
            QTest::addRow("Print N / %s", k) << w << y << y << y << n << true << true << false;
            QTest::addRow("all n in lower case / %s", k)
                << w << QVariant("n") << QVariant("n") << QVariant("n") << QVariant("n") << true << true << true;
            QTest::addRow("Null flags / %s", k) << w << null << null << null << null << true << true << true;
        }
    }
    void rightsOnTheButtons() {
        QFETCH(QString, window);
        QFETCH(QVariant, add);
        QFETCH(QVariant, modify);
        QFETCH(QVariant, del);
        QFETCH(QVariant, print);
        QFETCH(bool, saveShown);
        QFETCH(bool, deleteShown);
        QFETCH(bool, printShown);
        Env env;
        addVoucher(env.db(), storedSlip(15, slipTypeOf(window), 12));
        // View is granted in every row, so the load goes ahead and only the four row flags change
        // the buttons.
        grant(env.db(), entryOf(window), add, modify, del, "Y", print);
        const QString other = window == kAuto ? "Purchase" : "Sales";
        grant(env.db(), other, "N", "N", "N", "N", "N");
        auto w = openWindow(window);
        // On opening, before any load, Save follows the Add flag alone and is hidden only for an
        // exact "N". With Add N and Modify Y it is hidden here and visible after the load.
        QCOMPARE(button(w.get(), "cmdSave")->isVisible(), add != QVariant("N"));
        w->ModifyFields(15);
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("15"));
        QCOMPARE(button(w.get(), "cmdSave")->isVisible(), saveShown);
        QCOMPARE(button(w.get(), "cmdDelete")->isVisible(), deleteShown);
        QCOMPARE(button(w.get(), "cmdPrint")->isVisible(), printShown);
        // Rights only hide buttons. In every row the loaded slip leaves Print and Delete enabled,
        // and Save keeps its caption with the S mnemonic.
        QVERIFY(button(w.get(), "cmdPrint")->isEnabled());
        QVERIFY(button(w.get(), "cmdDelete")->isEnabled());
        QCOMPARE(button(w.get(), "cmdSave")->text(), QString("&Save"));
    }

    // Without the View right the window stays exactly as it was, buttons and boxes.
    void viewDeniedChangesNothing_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("auto") << kAuto;
        QTest::newRow("manual") << kManual;
    }
    void viewDeniedChangesNothing() {
        QFETCH(QString, window);
        Env env;
        addVoucher(env.db(), storedSlip(15, slipTypeOf(window), 12));
        // Add is granted and View denied. Modify, Delete and Print are N too, so any rights a load
        // applied would show as hidden buttons.
        grant(env.db(), entryOf(window), "Y", "N", "N", "N", "N");
        // The shared set is emptied first, so the last check proves the denied load did not fill
        // it.
        modVoucherModify::NavigationSet = Recordset();
        auto w = openWindow(window);
        // A typed bag count and an open search frame are state a denied load must leave exactly as
        // it is.
        box(w.get(), "txtBags")->setText("7");
        child<QGroupBox>(w.get(), "fraSearch")->show();
        w->ModifyFields(15);
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(shownTexts(w.get()), QStringList{"txtBags=7"});
        // Save and Delete stay visible although their rights are N, which shows no rights were
        // applied. Delete and Print stay disabled, as on a fresh window.
        QVERIFY(button(w.get(), "cmdSave")->isVisible());
        QVERIFY(button(w.get(), "cmdDelete")->isVisible());
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
        QVERIFY(!button(w.get(), "cmdPrint")->isEnabled());
        QVERIFY(child<QGroupBox>(w.get(), "fraSearch")->isVisible());
        QVERIFY(modVoucherModify::NavigationSet.eof());
    }

    // A slip loaded by identifier in one window is what any window shows without one.
    void loadReplacesTheSharedSet() {
        Env env;
        addVoucher(env.db(), storedSlip(14, "Auto", 11));
        addVoucher(env.db(), storedSlip(15, "Manual", 12));
        auto a = openWindow(kAuto);
        auto m = openWindow(kManual);
        // Loading identifier 15 in the automatic window replaces the shared set with that slip,
        // even though 15 is a Manual slip.
        a->ModifyFields(15);
        // 0 is taken as no identifier, so the manual window shows the shared set's current row,
        // 15.
        m->ModifyFields(0);
        QCOMPARE(box(m.get(), "txtVoucherID")->text(), QString("15"));
        // The manual window now loads 14, replacing the set again. The automatic window, called
        // with the default argument, follows it and shows 14 with slip number 11.
        m->ModifyFields(14);
        a->ModifyFields();
        QCOMPARE(box(a.get(), "txtVoucherID")->text(), QString("14"));
        QCOMPARE(box(a.get(), "txtVchNo")->text(), QString("11"));
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    // A slip opens with its stored second-weighing time. A pending one without it shows none in
    // the automatic window, where a pick sets it, and the time of opening in the manual window,
    // where the operator may type over it. A complete slip never gets a time it was not given.
    void secondTimeOnOpening_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("tare");
        QTest::addColumn<QString>("shown");
        // Manual times carry seconds and automatic ones do not, as "04:20:05 PM" against "04:20
        // PM". Only a pending manual slip with an empty or Null second time gets the clock's time;
        // the complete row, tare 6180, gets none.
        QTest::newRow("empty / auto") << kAuto << QVariant("") << 0.0 << "";
        QTest::newRow("stored / auto") << kAuto << QVariant("04:20 PM") << 0.0 << "04:20 PM";
        QTest::newRow("empty / manual") << kManual << QVariant("") << 0.0 << "03:07:42 PM";
        QTest::newRow("Null / manual") << kManual << QVariant() << 0.0 << "03:07:42 PM";
        QTest::newRow("stored / manual")
            << kManual << QVariant("04:20:05 PM") << 0.0 << "04:20:05 PM";
        QTest::newRow("complete, empty / manual") << kManual << QVariant("") << 6180.0 << "";
    }
    void secondTimeOnOpening() {
        QFETCH(QString, window);
        QFETCH(QVariant, stored);
        QFETCH(double, tare);
        QFETCH(QString, shown);
        Env env;
        Fields f = storedSlip(15, slipTypeOf(window), 12);
        setField(f, "ToTime", stored);
        setField(f, "TareWt", tare);
        // A pending slip stored by an earlier version carries its gross less its bags weight as
        // its net, which is none.
        const auto number = [&](const char* name) {
            for (const auto& [field, value] : f)
                if (field == QLatin1String(name)) return value.toDouble();
            return 0.0;
        };
        // Only pending rows get this computed net; the complete row keeps the fixture's own NetWt.
        if (tare == 0) setField(f, "NetWt", number("GrossWt") - number("BagsWt"));
        addVoucher(env.db(), f);
        auto w = openWindow(window);
        // The clock is set after opening and before the load, so a default second time is this
        // moment. 15:07:42 shows as "03:07:42 PM" in the manual window.
        env.clock.set(QDateTime(QDate(2024, 3, 6), QTime(15, 7, 42)));
        w->ModifyFields(15);
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(w->ToTimeText(), shown);
        // The first time and the second date come from the stored row whatever the clock says. The
        // picker does not move to the clock's day.
        QCOMPARE(w->FromTimeText(), QString("08:10 AM"));
        QCOMPARE(child<QDateEdit>(w.get(), "dtpToDate")->date(), QDate(2024, 3, 2));
        // No tare yet, and no net typed for it: no net weight.
        if (tare == 0) QCOMPARE(box(w.get(), "txtNetWt")->text(), QString());
    }

    // A row the window cannot show whole is not shown at all: the window is left cleared and
    // without an identifier, so Save adds a new slip instead of writing blanks over this one.
    void failedLoadLeavesTheWindowCleared_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("loaded");
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("description");
        // Each row names the field to break, the identifier to load, and the error number and
        // description the single box must show. The Null rows share one description.
        const QString null = "Invalid use of Null";
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            // These rows each break one field of slip 15: a Null value, text that is no date, or a
            // date the picker will not take.
            QTest::addRow("Null gross / %s", k) << w << "GrossWt" << QVariant() << 15.0 << 94L << null;
            QTest::addRow("Null second charges / %s", k) << w << "SecondCharges" << QVariant() << 15.0 << 94L << null;
            QTest::addRow("Null second date / %s", k) << w << "ToDate" << QVariant() << 15.0 << 94L << null;
            QTest::addRow("not a date / %s", k) << w << "FromDate" << QVariant("5th March") << 15.0 << 13L << "Type mismatch";
            QTest::addRow("date the picker refuses / %s", k) << w << "ToDate" << QVariant("1601-01-01") << 15.0 << 380L << "Invalid property value";
            // The last two rows find no row at all: 16 is not stored, and 0 reads the shared set
            // after the test body empties it.
            QTest::addRow("deleted meanwhile / %s", k) << w << "" << QVariant() << 16.0 << 3021L << "No current record.";
            QTest::addRow("nothing to show / %s", k) << w << "" << QVariant() << 0.0 << 3021L << "No current record.";
        }
        // Null first and second times are rows for the automatic window only.
        QTest::newRow("Null first time / auto") << kAuto << "FromTime" << QVariant() << 15.0 << 94L << null;
        QTest::newRow("Null second time / auto") << kAuto << "ToTime" << QVariant() << 15.0 << 94L << null;
    }
    void failedLoadLeavesTheWindowCleared() {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(double, loaded);
        QFETCH(long, number);
        QFETCH(QString, description);
        Env env;
        // Slip 14 is loaded first and must show. The checks that follow therefore prove a failed
        // load clears a window that held another slip.
        addVoucher(env.db(), storedSlip(14, slipTypeOf(window), 11));
        Fields bad = storedSlip(15, slipTypeOf(window), 12);
        if (!field.isEmpty()) setField(bad, field, value);
        addVoucher(env.db(), bad);
        auto w = openWindow(window);
        w->ModifyFields(14);
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("14"));
        // 0 would otherwise show the shared set's current row, slip 14, so the set is emptied for
        // those rows.
        if (loaded == 0) modVoucherModify::NavigationSet = Recordset();
        w->ModifyFields(loaded);
        // Exactly one box is expected, its text built by ErrorBoxText in its first form from the
        // row's number and description.
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{ErrorBoxText(number, description, ErrorBoxForm::First)});
        // An empty list means every txt box, the four combos and both times are blank.
        QCOMPARE(shownTexts(w.get()), QStringList());
        QVERIFY(!button(w.get(), "cmdPrint")->isEnabled());
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
        // The window stays usable: a slip begun now is a new one.
        env.prompts.clear();
        // Save now adds a third row, and slips 14 and 15 keep their stored gross and vehicle. This
        // shows the window held no identifier to write to.
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("1500");
        save(w.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(env.count(), 3LL);
        QCOMPARE(env.row(14).value("GrossWt").toDouble(), 15200.0);
        QCOMPARE(env.row(15).value("VehicleNo").toString(), QString("KA01"));
    }

    // A failed load by identifier is reported and empties the identifier box. Once the table is
    // renamed back, the same window loads slip 15 with no prompt, so the failure leaves nothing
    // that blocks the next load.
    void loadFailsOnALostTable() {
        Env env;
        addVoucher(env.db(), storedSlip(15, "Manual", 12));
        auto w = openWindow(kManual);
        env.db().executeScript("ALTER TABLE Voucher RENAME TO VoucherGone;");
        w->ModifyFields(15);
        QVERIFY(!env.prompts.asked().isEmpty());
        QVERIFY(env.prompts.lastMessage().text.startsWith("Error No. : 1\rno such table: Voucher"));
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        env.db().executeScript("ALTER TABLE VoucherGone RENAME TO Voucher;");
        env.prompts.clear();
        w->ModifyFields(15);
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("15"));
    }
};

QTEST_MAIN(tst_SlipOpen)
#include "tst_slipopen.moc"
