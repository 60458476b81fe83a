// The Null repair through its window: which values each repaired field gives up, a second
// press that changes nothing, and a failure that changes nothing.
#include "core/dbmodule.h"
#include "core/modvouchermodify.h"
#include "core/settings.h"
#include "datacare/frmremovenull.h"
#include "tests/support/testsupport.h"

#include <QPushButton>
#include <QtTest>

using namespace tolvane;

namespace {

// The company database connection the repair window works on, opened by each test through
// dbModule.
Database& db() {
    return dbModule::Company();
}

// The three tables as text, with each value's storage type, so "" and Null and 0 and "0"
// all differ.
QStringList contents() {
    QStringList out;
    // Rows in rowid order, so two snapshots line up; each value prints as its type name and text,
    // so a string "0" and an integer 0 give different lines.
    for (const char* table : {"Voucher", "Account", "Items"})
        db().forEach(
            QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table), {}, [&](const Row& r) {
                QString line = QString::fromLatin1(table);
                for (int i = 0; i < r.size(); ++i)
                    line += QLatin1Char('|') +
                            (isNull(r.at(i))
                                 ? QStringLiteral("<null>")
                                 : r.at(i).typeName() + QLatin1Char(':') + r.at(i).toString());
                out << line;
                return true;
            });
    return out;
}

// One row of each table with every repaired field Null.
void addNullRows() {
    // All three rows use key 1 and set only one name field besides it.
    db().addRow("Voucher", {{"VoucherID", 1}, {"TransactionType", "Weight Slip"}});
    db().addRow("Account", {{"AccountID", 1}, {"AccountName", "Cash"}});
    db().addRow("Items", {{"ItemID", 1}, {"ItemName", "Wheat"}});
}

void pressRemoveNull() {
    // The window is built, shown and pressed in one go and destroyed when it goes out of scope;
    // its messages go to the calling test's scripted prompter.
    frmRemoveNull w;
    w.show();
    QTest::mouseClick(w.findChild<QPushButton*>("cmdRemoveNull"), Qt::LeftButton);
}

}  // namespace

class tst_RemoveNull : public QObject {
    Q_OBJECT
private slots:
    // Logged in as the delivered ADMIN.
    void init() {
        // User 1 is logged in before each test, since the repair checks the logged-in account
        // before changing anything.
        test::logInAs(1);
    }
    void cleanup() {
        // Logging out after each test keeps one test's login from carrying into the next.
        modVoucherModify::LogOut();
    }

    // Each row sets one field and names what the repair leaves in it: Null text becomes "", a text
    // of exactly "1" is emptied in the Account fields shown here, while " 1", "1 ", "11" and "1"
    // elsewhere stay; a Null integer becomes 0, a Null real 0.0, and a Null date stays Null.
    void valuesByField_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        const QVariant null;
        // An empty, non-Null string, the value Null text fields are repaired to.
        const QVariant empty(QString(""));
        // clang-format off
        QTest::newRow("Account text Null") << "Account" << "Address" << null << empty;
        QTest::newRow("Account text 1") << "Account" << "Address" << QVariant("1") << empty;
        QTest::newRow("Account text blank 1") << "Account" << "Address" << QVariant(" 1") << QVariant(" 1");
        QTest::newRow("Account text 1 blank") << "Account" << "City" << QVariant("1 ") << QVariant("1 ");
        QTest::newRow("Account text 11") << "Account" << "Address" << QVariant("11") << QVariant("11");
        QTest::newRow("Account text empty") << "Account" << "Address" << empty << empty;
        QTest::newRow("last of the eight, 1") << "Account" << "CSTNo" << QVariant("1") << empty;
        QTest::newRow("Account name text 1 stays") << "Account" << "PayeeName" << QVariant("1") << QVariant("1");
        QTest::newRow("Account number Null") << "Account" << "PayeeID" << null << QVariant(qlonglong(0));
        QTest::newRow("Account number 1 stays") << "Account" << "PayeeID" << QVariant(qlonglong(1)) << QVariant(qlonglong(1));
        QTest::newRow("Account real Null") << "Account" << "AnnualDR" << null << QVariant(0.0);
        QTest::newRow("Voucher text Null") << "Voucher" << "LongNarration" << null << empty;
        QTest::newRow("Voucher text 1 stays") << "Voucher" << "PurchaseBillNo" << QVariant("1") << QVariant("1");
        QTest::newRow("Voucher date Null stays Null") << "Voucher" << "PurchaseBillDate" << null << null;
        QTest::newRow("Items Null") << "Items" << "OT1" << null << empty;
        QTest::newRow("Items 1 stays") << "Items" << "OT1" << QVariant("1") << QVariant("1");
        // clang-format on
    }
    void valuesByField() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addNullRows();
        // No WHERE: the table holds the one row from addNullRows, so this sets that row's field.
        db().execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, field), {before});

        pressRemoveNull();
        // One plain "OK" message, titled with the program's title, for every case in the table.
        QCOMPARE(prompts.messageTexts(), QStringList{"OK"});
        QCOMPARE(prompts.lastMessage().title, ProgramTitle());
        const QVariant now = db().scalar(QStringLiteral("SELECT %1 FROM %2").arg(field, table));
        // Null-ness first, then the type id, so 0, 0.0 and "0" are told apart as well as the
        // value.
        QCOMPARE(isNull(now), isNull(after));
        if (!isNull(after)) {
            QCOMPARE(now.typeId(), after.typeId());
            QCOMPARE(now, after);
        }
    }

    void wholeRepairThenASecondPressChangesNothing() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        // Empty tables: nothing to do, and "OK".
        pressRemoveNull();
        QCOMPARE(prompts.messageTexts(), QStringList{"OK"});

        addNullRows();
        pressRemoveNull();
        // Voucher: the text fields and the narration are "" while the purchase bill date stays
        // Null.
        QCOMPARE(
            db().scalar(
                    "SELECT COUNT(*) FROM Voucher WHERE PurchaseBillNo = '' AND CashDetails1 = '' "
                    "AND CashDetails2 = '' AND CashDetails3 = '' AND LongNarration = '' "
                    "AND PurchaseBillDate IS NULL")
                .toInt(),
            1);
        // In SQLite || with any Null operand gives Null, so the concatenation equals '' only when
        // all ten text fields are non-Null and empty; the four numbers must be 0.
        QCOMPARE(
            db().scalar(
                    "SELECT COUNT(*) FROM Account WHERE Address || City || Address2 || State || "
                    "Phone || ITPAN || TinNo || CSTNo || TDSCategoryName || PayeeName = '' "
                    "AND TDSCategoryID = 0 AND PayeeID = 0 AND HalfYearlyDR = 0 AND AnnualDR = 0")
                .toInt(),
            1);
        QCOMPARE(db().scalar("SELECT OT1 FROM Items").toString(), QString(""));

        // A second press on repaired data must leave every value and its type as it was.
        const QStringList repaired = contents();
        pressRemoveNull();
        QCOMPARE(contents(), repaired);
        // Three OKs: the press on empty tables, the repair and the second press.
        QCOMPARE(prompts.messageTexts(), QStringList({"OK", "OK", "OK"}));
    }

    // Another program deleted the logged-in account, gave it another position, or gave its
    // number to a new account.
    void anAccountChangedMeanwhileChangesNothing_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("deleted") << "DELETE FROM Users WHERE UserID = 1";
        QTest::newRow("moved") << "UPDATE Users SET UserPosition = 'Clerk' WHERE UserID = 1";
        // A new super user given the number of the one logged in.
        QTest::newRow("number given to a new account")
            << "DELETE FROM Users WHERE UserID = 1; INSERT INTO Users VALUES (1, 'CHIEF', "
               "'CHIEF', 'SUPER USER', 'another hash')";
    }
    void anAccountChangedMeanwhileChangesNothing() {
        QFETCH(QString, meanwhile);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addNullRows();
        // A separate connection to the company file, as another program would open it, makes the
        // change behind the logged-in session.
        Database::open(home.file("Bookwell12.mdb"), DatabasePassword())
            ->executeScript(meanwhile + ";");
        const QStringList before = contents();
        pressRemoveNull();
        QCOMPARE(contents(), before);
        // The repair refuses with this exclamation message and leaves all three tables as they
        // were.
        QCOMPARE(prompts.messageTexts(),
                 QStringList{"Your account was changed by another user: log in again."});
        QCOMPARE(prompts.lastMessage().icon, Icon::Exclamation);
    }

    void aFailureChangesNothing() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addNullRows();
        // The last pass is refused: the first two must not stay done.
        db().executeScript(
            "CREATE TRIGGER refuse BEFORE UPDATE ON Items "
            "BEGIN SELECT RAISE(ABORT, 'Items are locked'); END;");
        const QStringList before = contents();
        pressRemoveNull();
        QCOMPARE(contents(), before);
        // Exactly one prompt: the error, with no OK after it.
        QCOMPARE(prompts.asked().size(), 1);
        // Error 19 is SQLite's constraint error, which RAISE(ABORT) reports, followed by the
        // trigger's own message.
        QVERIFY2(prompts.lastMessage().text.startsWith("Error No. : 19\rItems are locked\r\r"),
                 qPrintable(prompts.lastMessage().text));
        // No transaction may be left open after the failure.
        QVERIFY(!db().inTransaction());
    }
};

QTEST_MAIN(tst_RemoveNull)
#include "tst_removenull.moc"
