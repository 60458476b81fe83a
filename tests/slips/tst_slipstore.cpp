// The slip queries on a real company database.
#include "core/database.h"
#include "core/modvouchermodify.h"
#include "core/runtimeerror.h"
#include "core/settings.h"
#include "slips/slipstore.h"
#include "tests/support/testsupport.h"

#include <QtTest>
#include <limits>

using namespace tolvane;
using namespace tolvane::test;

Q_DECLARE_METATYPE(QVariant)

namespace {
// Each call opens a separate connection to the same company file in the test home. Tests open it
// twice so that one connection can play another program or another desk while the store works on
// the first.
std::shared_ptr<Database> company(const TestHome& home) {
    return Database::open(home.file(QStringLiteral("Bookwell12.mdb")), DatabasePassword());
}

// Inserts a bare Voucher row with only these five columns. Vehicle and tare default to an empty
// QVariant; the latestTare row "zero and Null tares skipped" relies on that default being stored
// as Null.
void add(Database& db, qint64 id, const QString& kind, const QVariant& vchNo,
         const QVariant& vehicle = QVariant(), const QVariant& tare = QVariant()) {
    db.addRow(QStringLiteral("Voucher"), {{QStringLiteral("VoucherID"), id},
                                          {QStringLiteral("TransactionType"), kind},
                                          {QStringLiteral("VchNo"), vchNo},
                                          {QStringLiteral("VehicleNo"), vehicle},
                                          {QStringLiteral("TareWt"), tare}});
}

// Every field is filled so that addStoresEveryField can check each column. The net weight agrees
// with gross − tare − bags weight (1500 − 0 − 25 = 1475). The vehicle number carries a quote that
// must arrive as a value. toTime and gatePassNo are empty texts, which must be stored as empty
// text rather than Null.
SlipRecord sample() {
    SlipRecord s;
    s.slipType = QStringLiteral("Manual");
    s.grossTare = QStringLiteral("Gross");
    s.vchNo = 12;
    s.fromDate = QDate(2024, 3, 5);
    s.toDate = QDate(2024, 3, 6);
    s.fromTime = QStringLiteral("09:05:30 AM");
    s.toTime = QString();
    s.grossWt = 1500;
    s.tareWt = 0;
    s.bagsWt = 25;
    s.netWt = 1475;
    s.vehicleNo = QStringLiteral("KA'01");
    s.supplierName = QStringLiteral("Supplier");
    s.bags = 10;
    s.wpb = 2.5;
    s.itemName = QStringLiteral("Wheat");
    s.buyerName = QStringLiteral("Buyer");
    s.firstCharges = 30;
    s.secondCharges = 0;
    s.challanNo = QStringLiteral("CH-1");
    s.gatePassNo = QString();
    return s;
}
}  // namespace

// Each test builds its own TestHome and so starts from a fresh company database. Rows added with a
// given VoucherID fix the numbering the store then continues from.
class tst_SlipStore : public QObject {
    Q_OBJECT
private slots:
    // The store's saves are made by a logged-in account: the delivered ADMIN.
    void init() { logInAs(1); }
    // Logging out after every test lets the next init log in afresh. This matters for
    // rightsAsStoredAtTheWrite, which logs in again on its own connection after changing the
    // position.
    void cleanup() { modVoucherModify::LogOut(); }

    // Only Weight Slip numbers count. The proposal is the highest number plus 1, rounded half to
    // even: 7.5 + 1 = 8.5 rounds to 8, and 8.5 + 1 = 9.5 rounds to 10. 2147483647 is the largest
    // number proposed; anything past it, infinity, or a negative highest gives no number.
    void nextSlipNo_data() {
        QTest::addColumn<QVariantList>("weighSlipNumbers");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("none") << QVariantList{} << qint64(1);
        QTest::newRow("only Null numbers") << QVariantList{QVariant()} << qint64(1);
        QTest::newRow("highest plus one") << QVariantList{3, 7, 5} << qint64(8);
        QTest::newRow("7.5 rounds to 8") << QVariantList{7.5} << qint64(8);
        QTest::newRow("8.5 rounds to 10") << QVariantList{8.5} << qint64(10);
        // -1: no number proposed.
        QTest::newRow("up to the largest") << QVariantList{2147483646.0} << qint64(2147483647);
        QTest::newRow("past the largest") << QVariantList{2147483647.0} << qint64(-1);
        QTest::newRow("20 digits") << QVariantList{1e20} << qint64(-1);
        QTest::newRow("infinite") << QVariantList{std::numeric_limits<double>::infinity()}
                                  << qint64(-1);
        QTest::newRow("below zero") << QVariantList{-5} << qint64(-1);
    }
    // The Sales Invoice numbered 500 would outrank every weigh slip if other kinds counted. Weigh
    // slips get identifiers from 1.
    void nextSlipNo() {
        QFETCH(QVariantList, weighSlipNumbers);
        QFETCH(qint64, expected);
        TestHome home;
        auto db = company(home);
        // Other kinds of vouchers never count, however high their numbers.
        add(*db, 100, QStringLiteral("Sales Invoice"), 500);
        qint64 id = 0;
        for (const QVariant& n : weighSlipNumbers) add(*db, ++id, QStringLiteral("Weight Slip"), n);
        const SlipStore::NextSlipNo next = SlipStore(*db).nextSlipNo();
        QCOMPARE(next.number.value_or(-1), expected);
        // When nothing is proposed, the store still reports the highest number it found. Every
        // such row lists exactly one number, so the last entry is that highest.
        if (!next.number) QCOMPARE(next.highest, weighSlipNumbers.last().toDouble());
    }

    // Each row says whether the text fits the slip-number box and the amount box. Empty and zero
    // fit both. Slip numbers are whole numbers up to 2147483647. Amounts allow up to nine whole
    // digits and three decimals, so 2147483647 (ten digits) and 1.2345 are refused. A 1 followed
    // by 400 zeros lies beyond a double and fits neither.
    void boxRanges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("slipNo");
        QTest::addColumn<bool>("amount");
        QTest::newRow("empty") << "" << true << true;
        QTest::newRow("zero") << "0" << true << true;
        QTest::newRow("largest slip number") << "2147483647" << true << false;
        QTest::newRow("past it") << "2147483648" << false << false;
        QTest::newRow("20 digits") << "12345678901234567890" << false << false;
        QTest::newRow("fraction") << "12.5" << false << true;
        QTest::newRow("largest amount") << "999999999.999" << false << true;
        QTest::newRow("four decimals") << "1.2345" << false << false;
        QTest::newRow("two points") << "500.5.5" << false << true;
        QTest::newRow("beyond a double") << "1" + QString(400, '0') << false << false;
    }
    // Both checks judge the text alone; no database is opened.
    void boxRanges() {
        QFETCH(QString, text);
        QFETCH(bool, slipNo);
        QFETCH(bool, amount);
        QCOMPARE(SlipNoFits(text), slipNo);
        QCOMPARE(AmountFits(text), amount);
    }

    // The Receipt with identifier 41 shows that new identifiers follow the highest VoucherID of
    // any kind. Two adds therefore give 42 and then 43.
    void addStoresEveryField() {
        TestHome home;
        auto db = company(home);
        add(*db, 41, QStringLiteral("Receipt"), 1);
        SlipStore store(*db);
        QCOMPARE(store.addSlip(sample()), qint64(42));
        QCOMPARE(store.addSlip(sample()), qint64(43));
        const auto r = db->firstRow(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = 42"));
        QVERIFY(r);
        const QStringList expectedOrder = {
            "VoucherID", "TransactionType", "OT1", "GrossTare", "VchNo", "FromDate", "ToDate",
            "FromTime", "ToTime", "GrossWt", "TareWt", "BagsWt", "NetWt", "VehicleNo",
            "SupplierName", "Bags", "WPB", "ItemName", "BuyerName", "FirstCharges",
            "SecondCharges", "PurchaseBillNo", "GRRRNo"};
        const QVariantList expectedValues = {
            42, "Weight Slip", "Manual", "Gross", 12, "2024-03-05", "2024-03-06", "09:05:30 AM",
            "", 1500, 0, 25, 1475, "KA'01", "Supplier", 10, 2.5, "Wheat", "Buyer", 30, 0, "CH-1", ""};
        // Values are compared by their text, so a number compares by its printed form whether it
        // came back as an integer or a real. Dates come back as ISO text. Each column must also be
        // non-Null, so the empty texts were stored as empty text.
        for (int i = 0; i < expectedOrder.size(); ++i) {
            const QVariant v = r->value(expectedOrder.at(i));
            QVERIFY2(!isNull(v), qPrintable(expectedOrder.at(i)));
            QCOMPARE(v.toString(), expectedValues.at(i).toString());
        }
        // addSlip leaves the Date column unwritten.
        QVERIFY(isNull(r->value("Date")));
    }

    // A shown slip is rewritten or deleted only while its row is as it was read, whatever
    // another program did to it meanwhile; otherwise nothing is written and the row as it is
    // now comes back. A Null and its empty value are one value, as the repairs make one of the
    // other, and fields no save writes are no window's.
    void shownSlipWrites_data() {
        QTest::addColumn<bool>("rewrite");  // else delete
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("written");
        // Each case is a script run on a second connection between reading the slip and writing
        // it, with whether the write goes through. A Null and its empty value (GRRRNo, TareWt)
        // count as unchanged. A blank or a change of case counts as a change. Columns no save
        // writes (LongNarration, Date) are not compared. The last case reuses identifier 1, the
        // one addSlip gives in an empty table.
        const struct {
            const char* name;
            const char* sql;
            bool written;
        } cases[] = {
            {"nothing", "", true},
            {"the same value saved again", "UPDATE Voucher SET GrossWt = 1500", true},
            {"a weight", "UPDATE Voucher SET TareWt = 500", false},
            {"a name in case only", "UPDATE Voucher SET ItemName = 'WHEAT'", false},
            {"Null for the empty text", "UPDATE Voucher SET GRRRNo = NULL", true},
            {"Null for 0", "UPDATE Voucher SET TareWt = NULL", true},
            {"the empty text made a blank", "UPDATE Voucher SET GRRRNo = ' '", false},
            {"a field no save writes", "UPDATE Voucher SET LongNarration = 'x'", true},
            {"the slip order's date", "UPDATE Voucher SET \"Date\" = '1899-12-30'", true},
            {"deleted", "DELETE FROM Voucher", false},
            {"deleted, identifier taken again",
             "DELETE FROM Voucher; INSERT INTO Voucher (VoucherID, TransactionType, VchNo) "
             "VALUES (1, 'Weight Slip', 13)",
             false},
        };
        // Every case runs twice, once for a rewrite and once for a delete, with the same expected
        // outcome.
        for (const auto& c : cases) {
            QTest::addRow("rewrite, %s", c.name) << true << c.sql << c.written;
            QTest::addRow("delete, %s", c.name) << false << c.sql << c.written;
        }
    }
    // shown is the row as the window read it. before is the row after the other program's change,
    // which is what a refusal must leave and return. second differs from sample in type, tare and
    // ToTime, so a rewrite is visible in the stored row.
    void shownSlipWrites() {
        QFETCH(bool, rewrite);
        QFETCH(QString, meanwhile);
        QFETCH(bool, written);
        TestHome home;
        auto db = company(home);
        auto other = company(home);
        SlipStore store(*db);
        const qint64 id = store.addSlip(sample());
        const Row shown = *store.storedSlip(id);
        // An empty script means nobody touched the row.
        if (!meanwhile.isEmpty()) other->executeScript(meanwhile);
        const std::optional<Row> before = store.storedSlip(id);
        SlipRecord second = sample();
        second.slipType = QStringLiteral("Auto");
        second.tareWt = 700;
        second.toTime = QStringLiteral("03:07 PM");
        const SlipStore::ShownWrite done =
            rewrite ? store.rewriteShownSlip(shown, second)
                    : store.deleteShownSlip(shown, QStringLiteral("Manual"));
        QCOMPARE(done.written, written);
        const std::optional<Row> after = store.storedSlip(id);
        if (!written) {
            // Nothing written: the row is as the other program left it, and that comes back.
            const auto text = [](const std::optional<Row>& r) {
                QStringList out;
                if (r)
                    for (int i = 0; i < r->size(); ++i)
                        out << r->names().at(i) + '=' + r->at(i).toString();
                return out;
            };
            QCOMPARE(text(after), text(before));
            QCOMPARE(text(done.now), text(before));
            return;
        }
        // A rewrite keeps the one row; a delete leaves the table empty and returns no row.
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM Voucher").toInt(), rewrite ? 1 : 0);
        if (!rewrite) {
            QVERIFY(!after && !done.now);
            return;
        }
        QCOMPARE(after->value("OT1").toString(), QString("Auto"));
        QCOMPARE(after->value("TareWt").toDouble(), 700.0);
        QCOMPARE(after->value("ToTime").toString(), QString("03:07 PM"));
        QCOMPARE(after->value("VoucherID").toLongLong(), id);
        QCOMPARE(done.now->value("TareWt").toDouble(), 700.0);
    }

    // A rewrite that changes the slip number to one another weigh slip holds writes nothing and
    // names that slip, unless it is to be a second slip of the number; a number kept, or one no
    // other weigh slip holds, is written at once.
    void renumberedSlip_data() {
        // Setup: weigh slip 1 holds 12 (KA12) and weigh slip 2 holds 20 (KA20). A Receipt holds
        // 30. The slip under test gets identifier 4 and number 12. Keeping 12 is allowed even
        // though slip 1 shares it. Moving to 20 is refused and names KA20, unless it is meant as a
        // second slip of that number. The Receipt's 30 does not count.
        QTest::addColumn<double>("vchNo");
        QTest::addColumn<bool>("secondOfNumber");
        QTest::addColumn<QString>("holder");  // its vehicle; empty when none
        QTest::newRow("kept, shared with another") << 12.0 << false << "";
        QTest::newRow("another slip's") << 20.0 << false << "KA20";
        QTest::newRow("another slip's, as a second one") << 20.0 << true << "";
        QTest::newRow("held by a voucher of another kind") << 30.0 << false << "";
        QTest::newRow("free") << 40.0 << false << "";
    }
    void renumberedSlip() {
        QFETCH(double, vchNo);
        QFETCH(bool, secondOfNumber);
        QFETCH(QString, holder);
        TestHome home;
        auto db = company(home);
        add(*db, 1, QStringLiteral("Weight Slip"), 12, QStringLiteral("KA12"));
        add(*db, 2, QStringLiteral("Weight Slip"), 20, QStringLiteral("KA20"));
        add(*db, 3, QStringLiteral("Receipt"), 30, QStringLiteral("KA30"));
        SlipStore store(*db);
        const qint64 id = store.addSlip(sample());
        const Row shown = *store.storedSlip(id);
        SlipRecord changed = sample();
        changed.vchNo = vchNo;
        // The third argument asks for the slip to become a second slip of its number.
        const SlipStore::ShownWrite done = store.rewriteShownSlip(shown, changed, secondOfNumber);
        QCOMPARE(done.written, holder.isEmpty());
        QCOMPARE(done.holder ? done.holder->text("VehicleNo") : QString(), holder);
        // On a refusal the stored number stays at 12, as sample saved it.
        QCOMPARE(store.storedSlip(id)->number("VchNo"), holder.isEmpty() ? vchNo : 12.0);
    }

    // After a refused save, the window shows the row as stored now with its own entries where
    // the other side left a field as the window read it; a field both changed keeps the stored
    // value. Entries that only repeat what was read change nothing.
    void withEntries_data() {
        // expected lists only the fields worth checking; others are compared at the end. In the
        // third row the entries still hold the empty gate-pass text that was read, so the repaired
        // Null shows as empty. In the last row the entries keep 12 as read, so the stored 13 is
        // shown.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("typed");     // field=value, into the entries
        QTest::addColumn<QStringList>("expected");  // field=value of the row to show
        QTest::newRow("both kept")
            << "UPDATE Voucher SET BuyerName = 'Other'" << QStringList{"TareWt=700"}
            << QStringList{"BuyerName=Other", "TareWt=700", "ItemName=Wheat"};
        QTest::newRow("both changed the same field")
            << "UPDATE Voucher SET TareWt = 650" << QStringList{"TareWt=700", "ItemName=Rice"}
            << QStringList{"TareWt=650", "ItemName=Rice"};
        QTest::newRow("a Null repaired, the entry repeats it")
            << "UPDATE Voucher SET GRRRNo = NULL" << QStringList{"FromDate=2024-03-07"}
            << QStringList{"GRRRNo=", "FromDate=2024-03-07", "ToDate=2024-03-06"};
        QTest::newRow("a number in another form")
            << "UPDATE Voucher SET VchNo = 13" << QStringList{}
            << QStringList{"VchNo=13", "GrossWt=1500"};
    }
    // Here the change is made on the same connection before the row is read again as now. A
    // refused save would see the same difference.
    void withEntries() {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        TestHome home;
        auto db = company(home);
        SlipStore store(*db);
        const qint64 id = store.addSlip(sample());
        const Row shown = *store.storedSlip(id);
        db->executeScript(meanwhile + ";");
        const Row now = *store.storedSlip(id);
        SlipRecord entries = sample();
        entries.voucherId = double(id);
        // Only TareWt, ItemName and FromDate are recognised in typed; every other entry stays as
        // sample, that is, as read.
        for (const QString& t : typed) {
            const QString field = t.section('=', 0, 0), value = t.section('=', 1);
            if (field == "TareWt") entries.tareWt = value.toDouble();
            if (field == "ItemName") entries.itemName = value;
            if (field == "FromDate") entries.fromDate = QDate::fromString(value, Qt::ISODate);
        }
        // withEntries is static and works on the three rows alone. It returns a row with the
        // stored row's column names. valueText renders a Null as empty text.
        const Row shownAgain = SlipStore::withEntries(shown, entries, now);
        QCOMPARE(shownAgain.names(), now.names());
        for (const QString& e : expected) {
            const QString field = e.section('=', 0, 0);
            QCOMPARE(SlipStore::valueText(shownAgain.value(field)), e.section('=', 1));
        }
        // What neither side changed is as stored.
        QCOMPARE(shownAgain.value("SupplierName"), now.value("SupplierName"));
    }

    // Every save and delete reads the account and its position's rights in its own write
    // transaction: what another desk changed after the login decides, for the saving window's
    // slip type (here "Manual") and the stored slip's own (slip 1 is automatic, slip 2 manual).
    void rightsAsStoredAtTheWrite_data() {
        // Rows pair an action with a change made by the other desk after the login. Manual slips
        // need the "Purchase" entry's rights and automatic slips the "Sales" entry's. Deleting a
        // slip of the other type needs that type's Delete, not its Modify. A deleted account, a
        // reused identifier or a changed position all give the log-in-again error.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile");  // by the other desk, after the login
        QTest::addColumn<long>("error");         // 0: written
        QTest::addColumn<QString>("refusal");
        const long refused = err::RightRefused, changed = err::AccountChanged;
        const QString logInAgain = "Your account was changed by another user: log in again.";
        // %1 is the right's column and %2 the entry whose right is removed.
        const QString noRight = "UPDATE UserProfile SET \"%1\" = 'N' WHERE Entry = '%2'";
        const QString deleted = "DELETE FROM Users WHERE UserID = 1";
        QTest::newRow("add, Add taken away") << "add" << noRight.arg("Add", "Purchase") << refused
                                             << "You are not allowed to add new slips.";
        QTest::newRow("add, the other type's Add taken away")
            << "add" << noRight.arg("Add", "Sales") << 0L << "";
        QTest::newRow("add a proposed number, account deleted")
            << "add proposed" << deleted << changed << logInAgain;
        QTest::newRow("add a typed number, number given to a new account")
            << "add typed"
            << deleted +
                   "; INSERT INTO Users (UserID, UserName, UserPosition, Password) "
                   "VALUES (1, 'NEW', 'CLERK', 'x')"
            << changed << logInAgain;
        QTest::newRow("correct, Modify taken away")
            << "rewrite 2" << noRight.arg("Modify", "Purchase") << refused
            << "You are not allowed to change saved slips.";
        QTest::newRow("complete the other type, its Modify taken away")
            << "rewrite 1" << noRight.arg("Modify", "Sales") << refused
            << "You are not allowed to change saved automatic slips.";
        QTest::newRow("complete the other type, both rights")
            << "rewrite 1" << QString() << 0L << "";
        QTest::newRow("complete the other type, position changed")
            << "rewrite 1"
            << "UPDATE Users SET UserPosition = 'SUPER USER' WHERE UserID = 1" << changed
            << logInAgain;
        QTest::newRow("delete, Delete taken away")
            << "delete 2" << noRight.arg("Delete", "Purchase") << refused
            << "You are not allowed to delete slips.";
        QTest::newRow("delete the other type, its Delete taken away")
            << "delete 1" << noRight.arg("Delete", "Sales") << refused
            << "You are not allowed to delete automatic slips.";
        QTest::newRow("delete the other type, its Modify taken away")
            << "delete 1" << noRight.arg("Modify", "Sales") << 0L << "";
        QTest::newRow("delete, account deleted") << "delete 2" << deleted << changed << logInAgain;
    }
    // db is the logged-in program and desk the other desk; both reach the same file.
    void rightsAsStoredAtTheWrite() {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(long, error);
        QFETCH(QString, refusal);
        TestHome home;
        auto db = company(home);
        auto desk = company(home);
        db->executeScript(
            "UPDATE Users SET UserPosition = 'CLERK' WHERE UserID = 1;"
            "INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", \"View\", "
            "\"Print\") VALUES ('CLERK', 'Sales', 'Y', 'Y', 'Y', 'Y', 'Y'), "
            "('CLERK', 'Purchase', 'Y', 'Y', 'Y', 'Y', 'Y');");
        // Logging in again after the setup script makes the login see ADMIN as CLERK with every
        // right on both entries. The desk's later change is then the only difference.
        logInAs(1, db.get());
        SlipStore store(*db);
        SlipRecord slip = sample();
        slip.slipType = QStringLiteral("Auto");
        // In the fresh table these become slip 1 (Auto) and slip 2 (Manual). The later adds and
        // rewrites are made with the type set to Manual.
        store.addSlip(slip);
        slip.slipType = QStringLiteral("Manual");
        store.addSlip(slip);
        if (!meanwhile.isEmpty()) desk->executeScript(meanwhile + ';');
        const QStringList before = contents(*db);
        // A new number and tare make any write visible in contents, which the last check needs.
        slip.vchNo = 40;
        slip.tareWt = 700;
        const Row shown = *store.storedSlip(action.endsWith(QLatin1Char('2')) ? 2 : 1);
        long thrown = 0;
        QString said;
        try {
            if (action == "add")
                store.addSlip(slip);
            else if (action == "add proposed")
                store.addProposedSlip(slip);
            else if (action == "add typed")
                store.addTypedSlip(slip, true);
            else if (action.startsWith("rewrite"))
                QVERIFY(store.rewriteShownSlip(shown, slip).written);
            else
                QVERIFY(store.deleteShownSlip(shown, QStringLiteral("Manual")).written);
        } catch (const RuntimeError& e) {
            thrown = e.number();
            said = e.description();
        }
        QCOMPARE(thrown, error);
        QCOMPARE(said, refusal);
        // Refused or not, no write transaction is left open on the connection.
        QVERIFY(!db->inTransaction());
        if (error) {
            QCOMPARE(contents(*db), before);
            return;
        }
        QVERIFY(contents(*db) != before);
    }

    // The numbering and the insert share one write lock: a second program cannot slip its own
    // insert in between, and a failed insert leaves nothing behind.
    void addIsAtomic() {
        // Identifiers 1, 2 and 3 alternate between two connections. Each add takes the next number
        // at its own insert rather than from a count kept by the store.
        TestHome home;
        auto db = company(home);
        auto other = company(home);
        SlipStore store(*db);
        QCOMPARE(store.addSlip(sample()), qint64(1));
        QCOMPARE(SlipStore(*other).addSlip(sample()), qint64(2));
        QCOMPARE(store.addSlip(sample()), qint64(3));
        // The trigger makes every insert fail inside the store's transaction. The following add
        // still gets 4, so the failed one used no number and left no row.
        db->executeScript("CREATE TRIGGER NoSlips BEFORE INSERT ON Voucher "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        QVERIFY_THROWS_EXCEPTION(RuntimeError, store.addSlip(sample()));
        QVERIFY(!db->inTransaction());
        db->executeScript("DROP TRIGGER NoSlips;");
        QCOMPARE(store.addSlip(sample()), qint64(4));
    }

    // A proposed slip number keeps itself while it is free among the weigh slips, and
    // otherwise moves on to the highest plus 1; when that lies out of range nothing is stored.
    void proposedSlipNo_data() {
        // sample proposes 12. When 12 is taken the slip moves to the highest weigh-slip number
        // plus 1, rounded half to even: 20 + 1 = 21, and 20.5 + 1 = 21.5 rounds to 22. Past
        // kMaxSlipNo the add is refused.
        QTest::addColumn<QVariantList>("weighSlips");  // stored VchNo of weigh slips
        QTest::addColumn<double>("stored");            // -1: refused
        QTest::newRow("free") << QVariantList{11, 13} << 12.0;
        QTest::newRow("taken") << QVariantList{12, 20} << 21.0;
        QTest::newRow("taken by a fraction") << QVariantList{12.0, 20.5} << 22.0;
        QTest::newRow("taken, none above") << QVariantList{12} << 13.0;
        QTest::newRow("taken, next out of range")
            << QVariantList{12, double(kMaxSlipNo)} << -1.0;
    }
    void proposedSlipNo() {
        QFETCH(QVariantList, weighSlips);
        QFETCH(double, stored);
        TestHome home;
        auto db = company(home);
        qint64 id = 0;
        for (const QVariant& no : weighSlips) add(*db, ++id, "Weight Slip", no);
        // Other kinds of voucher have numbers of their own.
        add(*db, ++id, "Receipt", 12);
        add(*db, ++id, "Receipt", 99);
        SlipStore store(*db);
        // On a refusal the count still equals the rows added, so nothing was inserted.
        if (stored < 0) {
            QVERIFY_THROWS_EXCEPTION(RuntimeError, store.addProposedSlip(sample()));
            QVERIFY(!db->inTransaction());
            QCOMPARE(db->scalar("SELECT COUNT(*) FROM Voucher").toLongLong(), id);
            return;
        }
        const SlipStore::AddedSlip added = store.addProposedSlip(sample());
        // The new identifier follows every stored voucher, receipts included.
        QCOMPARE(added.voucherId, id + 1);
        QCOMPARE(added.vchNo, stored);
        QCOMPARE(db->scalar("SELECT VchNo FROM Voucher WHERE VoucherID = ?", {added.voucherId})
                     .toDouble(),
                 stored);
        QVERIFY(!db->inTransaction());
    }

    void nameLists_data() {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("index");
        QTest::newRow("supplier") << int(SlipStore::NameList::Supplier) << "SupplierName" << "VoucherSupplierName";
        QTest::newRow("buyer") << int(SlipStore::NameList::Buyer) << "BuyerName" << "VoucherBuyerName";
        QTest::newRow("vehicle") << int(SlipStore::NameList::Vehicle) << "VehicleNo" << "VoucherVehicleNo";
        QTest::newRow("item") << int(SlipStore::NameList::Item) << "ItemName" << "VoucherItemName";
    }
    // The six weigh slips hold duplicates that differ only in case and a Null. The Sales Invoice's
    // Gamma must stay out of the list.
    void nameLists() {
        QFETCH(int, list);
        QFETCH(QString, field);
        QFETCH(QString, index);
        TestHome home;
        auto db = company(home);
        qint64 id = 0;
        const QVariantList slips = {"Zeta", "alpha", "Beta", "zeta", QVariant(), "alpha"};
        for (const QVariant& v : slips)
            db->addRow("Voucher", {{"VoucherID", ++id}, {"TransactionType", "Weight Slip"}, {field, v}});
        db->addRow("Voucher", {{"VoucherID", ++id}, {"TransactionType", "Sales Invoice"}, {field, "Gamma"}});
        // The query text is run directly, so its plan can be inspected below.
        const QString sql = SlipStore::nameListQuery(SlipStore::NameList(list));
        QStringList got;
        db->forEach(sql, {}, [&](const Row& r) {
            got << (isNull(r.at(0)) ? QString("<null>") : r.at(0).toString());
            return true;
        });
        // Distinct and ascending without regard to case (which spelling of Zeta stays is the
        // engine's choice), weigh slips only; no Null, which a list never shows.
        QCOMPARE(got.size(), 3);
        QCOMPARE(got.at(0), QString("alpha"));
        QCOMPARE(got.at(1), QString("Beta"));
        QCOMPARE(got.at(2).toLower(), QString("zeta"));
        // A million slips later the lists must still come from their index, not the table.
        QString plan;
        // SQLite's query plan puts its description in the last column of each row. "COVERING
        // INDEX" there means the answer is read from the index alone.
        db->forEach("EXPLAIN QUERY PLAN " + sql, {}, [&](const Row& r) {
            plan += r.at(r.size() - 1).toString() + "\n";
            return true;
        });
        QVERIFY2(plan.contains("COVERING INDEX " + index), qPrintable(plan));
    }

    // Vehicles match regardless of case. Among matches the highest VoucherID wins, not the highest
    // slip number: for KA01AB, identifier 5 (5350) beats identifier 4 (5400). A Receipt counts
    // like a weigh slip. Tares of 0 or Null are passed over. Quotes, SQL text and % must match
    // literally.
    void latestTare_data() {
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("case-blind, highest identifier") << "ka01ab" << QVariant(5350.0);
        QTest::newRow("any kind of voucher") << "HR26" << QVariant(6100.0);
        QTest::newRow("zero and Null tares skipped") << "DL3C" << QVariant(4000.0);
        QTest::newRow("no earlier tare") << "MH12" << QVariant();
        QTest::newRow("quote is a value") << "PB'10" << QVariant(3100.0);
        QTest::newRow("SQL is a value") << "x' OR '1'='1" << QVariant();
        QTest::newRow("wildcards are values") << "KA%" << QVariant();
    }
    void latestTare() {
        QFETCH(QString, vehicle);
        QFETCH(QVariant, expected);
        TestHome home;
        auto db = company(home);
        const QString slip = QStringLiteral("Weight Slip");
        add(*db, 3, slip, 1, "KA01AB", 5200.0);
        add(*db, 5, slip, 2, "KA01AB", 5350.0);
        add(*db, 4, slip, 3, "KA01AB", 5400.0);
        add(*db, 7, "Receipt", 1, "HR26", 6100.0);
        add(*db, 6, slip, 4, "HR26", 6000.0);
        add(*db, 8, slip, 5, "DL3C", 4000.0);
        add(*db, 9, slip, 6, "DL3C", 0.0);
        add(*db, 10, slip, 7, "DL3C", QVariant());
        add(*db, 11, slip, 8, "MH12", 0.0);
        add(*db, 12, slip, 9, "PB'10", 3100.0);
        const auto got = SlipStore(*db).latestTare(vehicle);
        QCOMPARE(got.has_value(), !isNull(expected));
        if (got) QCOMPARE(*got, expected.toDouble());
    }

    // The fresh company file stores COM port "1". With the Options table emptied, options() throws
    // rather than returning defaults.
    void options() {
        TestHome home;
        auto db = company(home);
        SlipStore store(*db);
        QCOMPARE(store.options().comPort, QVariant("1"));
        db->execute("DELETE FROM Options");
        QVERIFY_THROWS_EXCEPTION(RuntimeError, store.options());
    }
};

// QTEST_MAIN runs every private slot, each _data row as its own case. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_SlipStore)
#include "tst_slipstore.moc"
