// Several windows on one company database: a window saves or deletes only the slip row as it
// showed it. A row changed or deleted by another window meanwhile is told in one box, left as
// it is, and shown as it is now.
#include "tests/slips/storedslips.h"

using namespace tolvane;
using namespace slipfixture;

namespace {

QString changedBox(int vchNo, const char* notDone) {
    return QStringLiteral(
               "Slip No. %1 was changed in another window since it was shown here: "
               "nothing was %2. Show it again to see it as it is now.")
        .arg(vchNo)
        .arg(QLatin1String(notDone));
}

// Slip 2 (No. 20) waiting for its tare; slip 3 (No. 30), the top one, complete.
void twoSlips(Database& db) {
    addVoucher(db, storedSlip(1, "Manual", 10));
    Fields pending = storedSlip(2, "Manual", 20);
    setField(pending, "GrossTare", "Gross");
    setField(pending, "TareWt", 0.0);
    setField(pending, "NetWt", 15175.0);
    setField(pending, "ToTime", "");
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
    // Window A shows a slip; window B and C act on it meanwhile; then A saves (a challan
    // number typed) or deletes.
    void staleWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("action");
        for (const QString& w : {kAuto, kManual})
            for (const char* meanwhile :
                 {"nothing", "deleted, identifier reused", "completed", "picked and completed"})
                for (const char* action : {"save", "delete"})
                    QTest::addRow("%s, %s / %s", meanwhile, action, qPrintable(w))
                        << w << meanwhile << action;
    }
    void staleWindow() {
        QFETCH(QString, window);
        QFETCH(QString, meanwhile);
        QFETCH(QString, action);
        Env env;
        OpenedWindows opened;
        twoSlips(env.db());
        auto a = openWindow(window);
        auto b = openWindow(window == kAuto ? kManual : kAuto);
        auto c = openWindow(window);
        const qint64 shown = meanwhile.startsWith("deleted") ? 3 : 2;
        if (meanwhile == "picked and completed")
            pickAndWeigh(a.get(), "5300");
        else
            QVERIFY(a->ModifyFields(double(shown)));

        if (meanwhile == "deleted, identifier reused") {
            QVERIFY(b->ModifyFields(3));
            deleteShown(b.get(), env.prompts);
            // The new slip takes the freed identifier.
            beginSlip(c.get());
            combo(c.get(), "cboVehicleNo")->setEditText("NEW1");
            box(c.get(), "txtGrossWt")->setText("1500");
            save(c.get());
            QCOMPARE(env.row(3).text("VehicleNo"), QString("NEW1"));
        } else if (meanwhile != "nothing") {
            pickAndWeigh(c.get(), "5200");
            save(c.get());
            QCOMPARE(env.row(2).number("TareWt"), 5200.0);
        }
        const QStringList before = test::contents(env.db());
        env.prompts.clear();

        box(a.get(), "txtChallanNo")->setText("CH-A");
        if (action == "save")
            save(a.get());
        else
            deleteShown(a.get(), env.prompts);

        if (meanwhile == "nothing") {
            QCOMPARE(env.prompts.messageTexts().filter("changed").size(), 0);
            if (action == "save") {
                QCOMPARE(env.row(shown).text("PurchaseBillNo"), QString("CH-A"));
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
        // A shows the slip as it is now, ready for another save or delete.
        const Row now = env.row(shown);
        QCOMPARE(box(a.get(), "txtVoucherID")->text(), QString::number(shown));
        QCOMPARE(combo(a.get(), "cboVehicleNo")->currentText(), now.text("VehicleNo"));
        QCOMPARE(box(a.get(), "txtTareWt")->text(), SlipStore::valueText(now.value("TareWt")));
        QCOMPARE(box(a.get(), "txtChallanNo")->text(), now.text("PurchaseBillNo"));
        QVERIFY(button(a.get(), "cmdPrint")->isEnabled());
        QVERIFY(button(a.get(), "cmdDelete")->isEnabled());
        env.prompts.clear();
        box(a.get(), "txtChallanNo")->setText("CH-A2");
        save(a.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(env.row(shown).text("PurchaseBillNo"), QString("CH-A2"));
        QCOMPARE(env.row(shown).number("TareWt"), now.number("TareWt"));
    }
};

QTEST_MAIN(tst_ShownSlip)
#include "tst_shownslip.moc"
