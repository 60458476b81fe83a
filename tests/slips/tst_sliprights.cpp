// Slip commands by the rights as stored when they are given: another desk changes the
// logged-in account or its position's rights while a slip window is open, and the window's
// completion, navigation, print and delete follow what is stored then; a slip of the other
// window's type needs its own type's rights too. A refusal writes nothing.
#include "core/passwordhash.h"
#include "core/settings.h"
#include "slips/modifyvoucher.h"
#include "tests/slips/storedslips.h"

#include <QFile>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace tolvane;
using namespace slipfixture;

namespace {

const QString kLogInAgain = "Your account was changed by another user: log in again.";

QString otherOf(const QString& window) {
    return window == kAuto ? kManual : kAuto;
}

// Slip 9, No. 2, of the given type: pending, its gross weighed.
Fields pendingSlip(const QString& slipType) {
    Fields f = storedSlip(9, slipType, 2);
    setField(f, "GrossTare", "Gross");
    setField(f, "GrossWt", 900.0);
    setField(f, "TareWt", 0.0);
    setField(f, "NetWt", 0.0);
    setField(f, "ToTime", "");
    return f;
}

// Every stored slip, field by field.
QStringList vouchers(Database& db) {
    QStringList out;
    db.forEach("SELECT * FROM Voucher ORDER BY VoucherID", {}, [&](const Row& r) {
        QStringList fields;
        for (int i = 0; i < r.size(); ++i) fields << r.names().at(i) + '=' + r.at(i).toString();
        out << fields.join(',');
        return true;
    });
    return out;
}

// The rights of the logged-in position, CLERK: everything on both slip types.
void clerkWithAllRights(Env& env) {
    env.setRights("Sales", "Y", "Y", "Y");
    env.setRights("Purchase", "Y", "Y", "Y");
}

void press(QWidget* w, const char* name) {
    click(button(w, name));
}

// What another desk does to the logged-in account or its rights, on its own connection.
void changeElsewhere(const Env& env, const QString& change) {
    auto desk = Database::open(env.home.file("Bookwell12.mdb"), DatabasePassword());
    const QString allN =
        "UPDATE UserProfile SET \"Add\" = 'N', Modify = 'N', \"Delete\" = 'N', "
        "\"View\" = 'N', \"Print\" = 'N' WHERE Position = 'CLERK' AND Entry = ?";
    if (change == "no automatic-slip rights")
        desk->execute(allN, {"Sales"});
    else if (change == "no manual-slip rights")
        desk->execute(allN, {"Purchase"});
    else if (change == "Delete taken away")
        desk->execute("UPDATE UserProfile SET \"Delete\" = 'N' WHERE Position = 'CLERK'");
    else if (change == "account deleted")
        desk->execute("DELETE FROM Users WHERE UserID = 1");
    else if (change == "number given to a new account") {
        desk->execute("DELETE FROM Users WHERE UserID = 1");
        desk->addRow("Users", {{"UserID", 1},
                               {"UserName", "NEWCLERK"},
                               {"UserFullName", "New Clerk"},
                               {"UserPosition", "CLERK"},
                               {"Password", HashPassword("new")}});
    } else if (change != "all rights") {
        qFatal("no change %s", qPrintable(change));
    }
}

}  // namespace

class tst_SlipRights : public QObject {
    Q_OBJECT
private slots:
    // The window shows a slip of the other type (picked for its second weighing, or reached by
    // navigation), another desk changes the account or the rights, then the command is given.
    // A refused command says so in one box, or for a slip it may not see shows nothing.
    void anotherDeskChanges_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("message");  // the one message of a refusal; none when empty
        const QStringList actions{"complete", "navigate", "print", "delete"};
        for (const QString& w : {kAuto, kManual}) {
            // The slip shown is of the other type; "own" refusals name this window's slips.
            const QString other = w == kAuto ? "manual slips" : "automatic slips";
            const QString ownGone =
                w == kAuto ? "no automatic-slip rights" : "no manual-slip rights";
            const QString otherGone =
                w == kAuto ? "no manual-slip rights" : "no automatic-slip rights";
            const auto row = [&](const QString& change, const QString& action, bool done,
                                 const QString& message) {
                QTest::addRow("%s / %s / %s window", qPrintable(change), qPrintable(action),
                              qPrintable(w))
                    << w << change << action << done << message;
            };
            for (const QString& a : actions) row("all rights", a, true, "");
            row(otherGone, "complete", false, "You are not allowed to change saved " + other + ".");
            row(otherGone, "navigate", false, "No More Records");
            row(otherGone, "print", false, "You are not allowed to print " + other + ".");
            row(otherGone, "delete", false, "You are not allowed to delete " + other + ".");
            row(ownGone, "complete", false, "You are not allowed to change saved slips.");
            row(ownGone, "navigate", false, "");
            row(ownGone, "print", false, "You are not allowed to print slips.");
            row(ownGone, "delete", false, "You are not allowed to delete slips.");
            for (const QString& a : {"complete", "navigate", "print"})
                row("Delete taken away", a, true, "");
            row("Delete taken away", "delete", false, "You are not allowed to delete slips.");
            for (const QString& change : {"account deleted", "number given to a new account"})
                for (const QString& a : actions) row(change, a, false, kLogInAgain);
        }
    }
    void anotherDeskChanges() {
        QFETCH(QString, window);
        QFETCH(QString, change);
        QFETCH(QString, action);
        QFETCH(bool, done);
        QFETCH(QString, message);
        Env env;
        clerkWithAllRights(env);
        addVoucher(env.db(), pendingSlip(slipTypeOf(otherOf(window))));
        auto w = openWindow(window);
        if (action == "complete") {
            lookUpPending(w.get(), "Tare", "2");
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("9"));
            box(w.get(), "txtTareWt")->setText("300");
        } else if (action != "navigate") {
            press(w.get(), "cmdFirst");
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("9"));
        }
        env.prompts.clear();
        const QStringList before = vouchers(env.db());
        changeElsewhere(env, change);

        if (action == "complete")
            save(w.get());
        else if (action == "navigate")
            press(w.get(), "cmdFirst");
        else
            press(w.get(), action == "print" ? "cmdPrint" : "cmdDelete");

        if (!done) {
            QCOMPARE(env.prompts.messageTexts(),
                     message.isEmpty() ? QStringList() : QStringList{message});
            if (message != "No More Records" && !message.isEmpty()) {
                QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
                QCOMPARE(env.prompts.lastMessage().buttons, Buttons::Ok);
            }
            QCOMPARE(vouchers(env.db()), before);
            QVERIFY(!QFile::exists(env.printedPdf()));
            if (action == "navigate") QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
            return;
        }
        const QStringList refusals =
            env.prompts.messageTexts().filter(QRegularExpression("not allowed|log in again"));
        QCOMPARE(refusals, QStringList());
        if (action == "complete") {
            // A second weighing stores the type of the window that took it and its kind.
            const Row r = env.row(9);
            QCOMPARE(r.text("OT1"), slipTypeOf(window));
            QCOMPARE(r.text("GrossTare"), QString("Tare"));
            QCOMPARE(r.number("GrossWt"), 900.0);
            QCOMPARE(r.number("TareWt"), 300.0);
        } else if (action == "navigate") {
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("9"));
        } else if (action == "print") {
            QVERIFY(QFile::exists(env.printedPdf()));
        } else {
            QCOMPARE(env.count(), qint64(0));
        }
    }

    // Slips of a type whose View right the user lacks are passed over: by the four buttons,
    // the pending lookup and the pending list. Slips 1 and 3 are this window's, 2 the other's.
    void unseenTypePassedOver_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("seen");
        for (const QString& w : {kAuto, kManual}) {
            // "end": No More Records, the slip on show kept.
            QTest::addRow("forward / %s", qPrintable(w))
                << w << "forward" << QStringList{"1", "3", "end"};
            QTest::addRow("backward / %s", qPrintable(w))
                << w << "backward" << QStringList{"3", "1", "end"};
            QTest::addRow("lookup / %s", qPrintable(w)) << w << "lookup" << QStringList{"none"};
            QTest::addRow("list / %s", qPrintable(w)) << w << "list" << QStringList{"1", "3"};
        }
    }
    void unseenTypePassedOver() {
        QFETCH(QString, window);
        QFETCH(QString, route);
        QFETCH(QStringList, seen);
        Env env;
        // All three pending, the second with the number the lookup asks for.
        const QString own = slipTypeOf(window), other = slipTypeOf(otherOf(window));
        const QList<std::pair<qint64, QString>> slips{{1, own}, {2, other}, {3, own}};
        for (const auto& [id, type] : slips) {
            Fields f = pendingSlip(type);
            setField(f, "VoucherID", id);
            setField(f, "VchNo", id == 2 ? 2 : 10 + id);
            addVoucher(env.db(), f);
        }
        grant(env.db(), entryOf(otherOf(window)), "Y", "Y", "Y", "N", "Y");
        auto w = openWindow(window);
        const auto shown = [&] {
            const QString id = box(w.get(), "txtVoucherID")->text();
            return id.isEmpty() ? QString("none") : id;
        };
        QStringList got;
        if (route == "forward" || route == "backward") {
            const bool forward = route == "forward";
            for (int i = 0; i < seen.size(); ++i) {
                env.prompts.clear();
                press(w.get(), i == 0 ? (forward ? "cmdFirst" : "cmdLast")
                                      : (forward ? "cmdNext" : "cmdPrev"));
                got << (env.prompts.messageTexts() == QStringList{"No More Records"} ? "end"
                                                                                     : shown());
            }
        } else if (route == "lookup") {
            lookUpPending(w.get(), "Tare", "2");
            got << shown();
            QCOMPARE(env.prompts.messageTexts(),
                     QStringList{"No pending slip No. 2 is waiting for a Tare weighing."});
        } else {
            combo(w.get(), "cboGrossTare")->setCurrentText("Tare");
            QLineEdit* no = box(w.get(), "txtVchNo");
            no->setFocus();
            QTest::keyClick(no, Qt::Key_Space);
            auto* lv = child<QTreeWidget>(w.get(), "lv1");
            for (int i = 0; i < lv->topLevelItemCount(); ++i) got << lv->topLevelItem(i)->text(6);
        }
        QCOMPARE(got, seen);
    }

    // Every print of a stored slip needs the Print right of the slip's own type, as stored
    // now: the button and its key on a slip of the other type, and the print after a save.
    void printNeedsTheSlipTypesRight_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("route");
        for (const QString& w : {kAuto, kManual})
            for (const char* route : {"button", "Alt+P", "after save"})
                QTest::addRow("%s / %s", route, qPrintable(w)) << w << route;
    }
    void printNeedsTheSlipTypesRight() {
        QFETCH(QString, window);
        QFETCH(QString, route);
        Env env;
        clerkWithAllRights(env);
        env.setOption("OT2", "Y");
        env.setOption("AskForBillPrinting", "Y");
        // After a save the slip is this window's type; otherwise it is the other's.
        const QString type = route == "after save" ? window : otherOf(window);
        addVoucher(env.db(), pendingSlip(slipTypeOf(otherOf(window))));
        auto w = openWindow(window);
        if (route == "after save") {
            lookUpPending(w.get(), "Tare", "2");
            box(w.get(), "txtTareWt")->setText("300");
        } else {
            press(w.get(), "cmdFirst");
        }
        env.db().execute("UPDATE UserProfile SET \"Print\" = 'N' WHERE Entry = ?", {entryOf(type)});
        env.prompts.clear();
        if (route == "after save")
            save(w.get());
        else if (route == "button")
            press(w.get(), "cmdPrint");
        else {
            QLineEdit* b = box(w.get(), "txtBags");
            QTest::mouseClick(b, Qt::LeftButton);
            QTest::keyClick(b, Qt::Key_P, Qt::AltModifier);
        }
        const QString slips = type == kAuto ? "automatic slips" : "manual slips";
        // Refused before the question whether to print. The key clicks the button shortly.
        QTRY_COMPARE(env.prompts.messageTexts(),
                     QStringList{"You are not allowed to print " +
                                 (type == window ? QString("slips") : slips) + "."});
        QVERIFY(!QFile::exists(env.printedPdf()));
        if (route == "after save") QCOMPARE(env.row(9).number("TareWt"), 300.0);
    }

    // Opening a slip from the statement shows it only to the account that logged in.
    void statementOpeningChecksTheAccount_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("as logged in") << "all rights";
        QTest::newRow("account deleted") << "account deleted";
        QTest::newRow("number given to a new account") << "number given to a new account";
    }
    void statementOpeningChecksTheAccount() {
        QFETCH(QString, change);
        Env env;
        OpenedWindows windows;
        clerkWithAllRights(env);
        addVoucher(env.db(), storedSlip(15, "Manual", 12));
        changeElsewhere(env, change);
        ModifyVoucher(15);
        const bool opened = change == "all rights";
        QCOMPARE(openSlipWindows().size(), opened ? 1 : 0);
        QCOMPARE(env.prompts.messageTexts(), opened ? QStringList() : QStringList{kLogInAgain});
    }
};

QTEST_MAIN(tst_SlipRights)
#include "tst_sliprights.moc"
