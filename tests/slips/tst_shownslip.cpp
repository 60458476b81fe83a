// Several windows and programs on one company database: a window saves or deletes only the
// slip row as it showed it. A row changed or deleted by another window meanwhile is told in one
// box and left as it is; the window then shows it as it is now, keeping what was entered in it.
// A Null repair changes nothing a window shows, so it refuses no save.
#include "core/settings.h"
#include "datacare/nullrepair.h"
#include "tests/slips/storedslips.h"
#include "tools/nullmend/nullrepair.h"

#include <QScopeGuard>

using namespace tolvane;
using namespace slipfixture;

namespace {

QString changedBox(int vchNo, const char* notDone) {
    return QStringLiteral(
               "Slip No. %1 was changed in another window since it was shown here: "
               "nothing was %2. It is shown as it is now, with the entries made here where the "
               "other window changed nothing%3.")
        .arg(vchNo)
        .arg(QLatin1String(notDone))
        .arg(QLatin1String(notDone) == QLatin1String("saved") ? ": save again to store them" : "");
}

// Slip 2 (No. 20) waiting for its tare, with no challan or gate-pass number (Null, as old rows
// hold them); slip 3 (No. 30), the top one, complete.
void twoSlips(Database& db) {
    addVoucher(db, storedSlip(1, "Manual", 10));
    Fields pending = storedSlip(2, "Manual", 20);
    setField(pending, "GrossTare", "Gross");
    setField(pending, "TareWt", 0.0);
    setField(pending, "NetWt", 0.0);
    setField(pending, "ToTime", "");
    setField(pending, "PurchaseBillNo", QVariant());
    setField(pending, "GRRRNo", QVariant());
    addVoucher(db, pending);
    addVoucher(db, storedSlip(3, "Auto", 30));
}

// The pending slip No. 20 found by its number for a tare weighing, and weighed: typed in the
// manual window, from the indicator (which writes the read-only box) in the automatic one.
void pickAndWeigh(QWidget* w, const QString& tare) {
    lookUpPending(w, "Tare", "20");
    if (box(w, "txtVoucherID")->text() != "2") qFatal("the pending slip was not picked");
    QLineEdit* t = box(w, "txtTareWt");
    if (t->isReadOnly())
        t->setText(tare);
    else
        typeInto(t, tare);
}

void deleteShown(QWidget* w, test::ScriptedPrompter& prompts) {
    prompts.answer(Answer::Yes);
    click(button(w, "cmdDelete"));
}

}  // namespace

class tst_ShownSlip : public QObject {
    Q_OBJECT
private slots:
    // Window A shows a slip, or picks it and weighs its tare; other windows and programs act on
    // it meanwhile; then A saves (a challan number typed) or deletes.
    void staleWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("action");
        for (const QString& w : {kAuto, kManual}) {
            for (const char* meanwhile :
                 {"nothing", "deleted, identifier reused", "completed", "picked and completed",
                  "picked, buyer corrected", "picked, Null repair", "picked, Nullmend"})
                for (const char* action : {"save", "delete"})
                    QTest::addRow("%s, %s / %s", meanwhile, action, qPrintable(w))
                        << w << meanwhile << action;
            QTest::addRow("Null repair, save / %s", qPrintable(w)) << w << "Null repair"
                                                                   << "save";
        }
    }
    void staleWindow() {
        QFETCH(QString, window);
        QFETCH(QString, meanwhile);
        QFETCH(QString, action);
        Env env;
        const auto loggedOut = qScopeGuard([] { modVoucherModify::LogOut(); });
        OpenedWindows opened;
        twoSlips(env.db());
        auto a = openWindow(window);
        auto b = openWindow(window == kAuto ? kManual : kAuto);
        auto c = openWindow(window);
        const qint64 shown = meanwhile.startsWith("deleted") ? 3 : 2;
        const bool picked = meanwhile.startsWith("picked");
        if (picked)
            pickAndWeigh(a.get(), "5300");
        else
            QVERIFY(a->ModifyFields(double(shown)));
        const Row read = env.row(shown);

        if (meanwhile == "deleted, identifier reused") {
            QVERIFY(b->ModifyFields(3));
            deleteShown(b.get(), env.prompts);
            // The new slip takes the freed identifier.
            beginSlip(c.get());
            combo(c.get(), "cboVehicleNo")->setEditText("NEW1");
            box(c.get(), "txtGrossWt")->setText("1500");
            save(c.get());
            QCOMPARE(env.row(3).text("VehicleNo"), QString("NEW1"));
        } else if (meanwhile.endsWith("completed")) {
            pickAndWeigh(c.get(), "5200");
            save(c.get());
            QCOMPARE(env.row(2).number("TareWt"), 5200.0);
        } else if (meanwhile.endsWith("buyer corrected")) {
            QVERIFY(b->ModifyFields(2));
            combo(b.get(), "cboBuyerName")->setEditText("Other");
            save(b.get());
            QCOMPARE(env.row(2).text("BuyerName"), QString("Other"));
        } else if (meanwhile.endsWith("Null repair") || meanwhile.endsWith("Nullmend")) {
            // Another program, logged in as the delivered administrator, repairs the book.
            auto other = Database::open(env.home.file("Bookwell12.mdb"), DatabasePassword());
            test::logInAs(1, other.get());
            if (meanwhile.endsWith("Null repair"))
                RemoveNulls(*other, QString());
            else
                nullmend::RemoveNulls(*other, QStringLiteral("voucher"), QString());
            // The gate-pass number is the Nullmend program's alone to repair.
            QCOMPARE(env.count("PurchaseBillNo IS NULL OR GRRRNo IS NULL"),
                     qint64(meanwhile.endsWith("Nullmend") ? 0 : 1));
            QCOMPARE(env.count("PurchaseBillNo = ''"), qint64(1));
        }
        const QStringList before = test::contents(env.db());
        env.prompts.clear();

        box(a.get(), "txtChallanNo")->setText("CH-A");
        if (action == "save")
            save(a.get());
        else
            deleteShown(a.get(), env.prompts);

        if (meanwhile == "nothing" || meanwhile.endsWith("Null repair") ||
            meanwhile.endsWith("Nullmend")) {
            QCOMPARE(env.prompts.messageTexts().filter("changed"), QStringList{});
            if (action == "save") {
                const Row r = env.row(shown);
                QCOMPARE(r.text("PurchaseBillNo"), QString("CH-A"));
                // A weighing taken before the repair is stored, not cleared.
                QCOMPARE(r.number("TareWt"), picked ? 5300.0 : 0.0);
                QCOMPARE(r.text("GrossTare"), picked ? QString("Tare") : QString("Gross"));
            } else {
                QCOMPARE(env.prompts.lastMessage().text, QString("Voucher Deleted."));
                QCOMPARE(env.count(QStringLiteral("VoucherID = %1").arg(shown)), qint64(0));
            }
            return;
        }
        // One box; the other windows' work stands as they left it.
        const QString box_ = changedBox(int(shown) * 10, action == "save" ? "saved" : "deleted");
        QCOMPARE(env.prompts.messageTexts().filter("changed"), QStringList{box_});
        QCOMPARE(env.prompts.asked().size(), action == "save" ? 1 : 2);
        const MessageRequest& m = env.prompts.lastMessage();
        QCOMPARE(m.title, a->windowTitle());
        QCOMPARE(m.icon, Icon::Exclamation);
        QCOMPARE(m.buttons, Buttons::Ok);
        QCOMPARE(test::contents(env.db()), before);
        // A shows the slip as it is now, with its own entries where the other side changed
        // nothing, ready for another save or delete.
        const Row now = env.row(shown);
        const auto kept = [&](const char* field, const QString& entered) {
            return sameStoredValue(read.value(field), now.value(field))
                       ? entered
                       : SlipStore::valueText(now.value(field));
        };
        QCOMPARE(box(a.get(), "txtVoucherID")->text(), QString::number(shown));
        QCOMPARE(combo(a.get(), "cboVehicleNo")->currentText(), now.text("VehicleNo"));
        QCOMPARE(combo(a.get(), "cboBuyerName")->currentText(), now.text("BuyerName"));
        QCOMPARE(box(a.get(), "txtChallanNo")->text(), kept("PurchaseBillNo", "CH-A"));
        QCOMPARE(box(a.get(), "txtTareWt")->text(),
                 kept("TareWt", picked ? "5300" : SlipStore::valueText(read.value("TareWt"))));
        QVERIFY(button(a.get(), "cmdPrint")->isEnabled());
        QVERIFY(button(a.get(), "cmdDelete")->isEnabled());
        env.prompts.clear();
        box(a.get(), "txtChallanNo")->setText("CH-A2");
        save(a.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        const Row saved = env.row(shown);
        QCOMPARE(saved.text("PurchaseBillNo"), QString("CH-A2"));
        QCOMPARE(saved.text("BuyerName"), now.text("BuyerName"));
        if (meanwhile == "picked, buyer corrected") {
            // The pick went on: the weighing is stored as the tare weighing it was.
            QCOMPARE(saved.number("TareWt"), 5300.0);
            QCOMPARE(saved.text("GrossTare"), QString("Tare"));
        } else {
            QCOMPARE(saved.number("TareWt"), now.number("TareWt"));
        }
    }
};

QTEST_MAIN(tst_ShownSlip)
#include "tst_shownslip.moc"
