/*
 * Tests the Nullmend window and the nullmend repair functions on the database file that TestHome
 * provides. Each test builds an Env, which opens that database, adds a Sundries table holding one
 * all-Null row and one filled row, adds a MilkRates row with Nulls, and shows Form1. A test then
 * types or picks a table name in Combo1 and clicks Command1. It checks the messages read back from
 * ScriptedPrompter and the rows read back through rows() or contents(). The tests cover the value
 * each field kind receives, refused table names, a rolled-back repair, a press whose opening
 * fails, and the kinds TableFields reports for tables already in the file.
 */
#include "core/database.h"
#include "core/settings.h"
#include "tests/support/testsupport.h"
#include "tools/nullmend/form1.h"
#include "tools/nullmend/nullrepair.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tolvane;
using namespace tolvane::test;
using nullmend::FieldKind;

namespace {

// Note is the first field, so the repair leaves it Null. Due, Amount, Count and Remark are
// expected to become 1899-12-30, real 0, integer 0 and empty text.
const char* const kSundries =
    "CREATE TABLE Sundries (Note TEXT COLLATE NOCASE, Due TEXT, Amount REAL, Count INTEGER, "
    "Remark TEXT COLLATE NOCASE)";

// The company database of the program folder, a table of every kind of field with Nulls in
// each (the first field included), and the Nullmend window.
struct Env {
    // Members initialise in declaration order, so home exists before db's initialiser asks it for
    // the file, and db is open before the constructor body runs its SQL.
    TestHome home;
    // Tests read the window's message boxes back from here through messageTexts and lastMessage.
    ScriptedPrompter prompts;
    std::shared_ptr<Database> db =
        Database::open(home.file(QStringLiteral("Bookwell12.mdb")), DatabasePassword());
    // Created last, in the constructor body, after the test rows are already in place.
    std::unique_ptr<Form1> window;

    Env() {
        // executeScript receives the statement with a terminating semicolon added.
        db->executeScript(QString::fromLatin1(kSundries) + QLatin1Char(';'));
        // Inserted first, so the all-Null row comes first under ORDER BY rowid.
        db->execute(QStringLiteral("INSERT INTO Sundries VALUES (NULL, NULL, NULL, NULL, NULL)"));
        // A row without Nulls, so the tests can show that filled fields are left as they are.
        db->execute(
            QStringLiteral("INSERT INTO Sundries VALUES ('kept', '2026-01-02', 1.5, 3, 'x')"));
        // listedTableIsChosenFromTheList expects this row back as 1||0|8.5|0: SetName becomes
        // empty text, Fat and Rate become 0, and SNF keeps 8.5.
        db->execute(
            QStringLiteral("INSERT INTO MilkRates (MilkRateID, SetName, Fat, SNF, Rate) "
                           "VALUES (1, NULL, NULL, 8.5, NULL)"));
        window = std::make_unique<Form1>();
        window->show();
    }
    QComboBox* combo() const { return window->findChild<QComboBox*>(QStringLiteral("Combo1")); }
    QPushButton* button() const {
        return window->findChild<QPushButton*>(QStringLiteral("Command1"));
    }
    // Clears the editable combo the way a user would, with select-all then Backspace, and types
    // the name key by key. The QCOMPARE fails the test, and returns from type, if the combo ends
    // up with any text other than exactly the name typed.
    void type(const QString& table) {
        combo()->lineEdit()->selectAll();
        QTest::keyClick(combo()->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(combo()->lineEdit(), table);
        QCOMPARE(combo()->currentText(), table);
    }
    void press() { QTest::mouseClick(button(), Qt::LeftButton); }
    // Joins each row's fields with '|' and writes SQL NULL as Null so it differs from empty text.
    // For example, a row of NULL and 'x' gives Null|x, and a row of '' and 'x' gives |x.
    QStringList rows(const QString& sql) {
        QStringList out;
        db->forEach(sql, {}, [&](const Row& r) {
            QStringList fields;
            for (int i = 0; i < r.size(); ++i)
                fields << (isNull(r.at(i)) ? QStringLiteral("Null") : r.at(i).toString());
            out << fields.join(QLatin1Char('|'));
            return true;
        });
        return out;
    }
};

}  // namespace

class tst_Nullmend : public QObject {
    Q_OBJECT

private slots:
    // Set once before any test. nullsAreReplacedByFieldType then expects message titles to read
    // Nullmend.
    void initTestCase() { SetProgramTitle(QString::fromLatin1(kNullmendTitle)); }

    void windowStartsOnAccount() {
        Env env;
        QCOMPARE(env.window->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(env.combo()->currentText(), QStringLiteral("Account"));
        QStringList items;
        for (int i = 0; i < env.combo()->count(); ++i) items << env.combo()->itemText(i);
        QCOMPARE(items, QStringList({QStringLiteral("Account"), QStringLiteral("Items"),
                                     QStringLiteral("MilkRates")}));
        QVERIFY(!env.window->findChild<QLineEdit*>(QStringLiteral("Text1"))->isVisible());
        QCOMPARE(env.button()->text(), QStringLiteral("Remove Null"));
    }

    // Every Null field but the first gets the value of its kind; a second press changes nothing.
    void nullsAreReplacedByFieldType() {
        Env env;
        // Typed in lower case although the table was created as Sundries, so the name must be
        // matched without regard to case.
        env.type(QStringLiteral("sundries"));
        env.press();
        QCOMPARE(env.prompts.messageTexts(), QStringList({QStringLiteral("OK")}));
        QCOMPARE(env.prompts.lastMessage().title, QStringLiteral("Nullmend"));
        QCOMPARE(env.prompts.lastMessage().icon, Icon::None);
        const QString sql = QStringLiteral(
            "SELECT Note, Due, typeof(Amount), Amount, typeof(Count), Count, typeof(Remark), "
            "Remark "
            "FROM Sundries ORDER BY rowid");
        // The typeof columns check the storage class as well as the value. Amount must be stored
        // as real, Count as integer and Remark as text, with Remark's value empty.
        const QStringList repaired = {QStringLiteral("Null|1899-12-30|real|0|integer|0|text|"),
                                      QStringLiteral("kept|2026-01-02|real|1.5|integer|3|text|x")};
        QCOMPARE(env.rows(sql), repaired);

        // The whole database is captured after the first repair. The second press must still
        // report OK and change nothing at all.
        const QStringList everything = contents(*env.db);
        env.press();
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList({QStringLiteral("OK"), QStringLiteral("OK")}));
        QCOMPARE(contents(*env.db), everything);
        // Called directly on the repaired table, with an empty third argument, it returns 0.
        QCOMPARE(nullmend::RemoveNulls(*env.db, QStringLiteral("Sundries"), QString()), 0);
    }

    void listedTableIsChosenFromTheList() {
        Env env;
        // The combo lists Account, Items and MilkRates in that order, so two Down keys from
        // Account land on MilkRates.
        env.combo()->setFocus();
        QTest::keyClick(env.combo(), Qt::Key_Down);
        QTest::keyClick(env.combo(), Qt::Key_Down);
        QCOMPARE(env.combo()->currentText(), QStringLiteral("MilkRates"));
        env.press();
        QCOMPARE(env.rows(QStringLiteral("SELECT * FROM MilkRates")),
                 QStringList({QStringLiteral("1||0|8.5|0")}));
        QCOMPARE(env.prompts.messageTexts(), QStringList({QStringLiteral("OK")}));
    }

    // Field names that are words of SQL, as the rights table has them, are repaired like any.
    void fieldsNamedAsSqlWords() {
        Env env;
        // Add, Delete, View and Print are quoted in SQL. Afterwards the Null fields read back as
        // empty text, while Modify and Print keep Y and N.
        env.db->execute(QStringLiteral(
            "INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", \"View\", "
            "\"Print\") VALUES ('CLERK', 'Sales', NULL, 'Y', NULL, NULL, 'N')"));
        env.type(QStringLiteral("UserProfile"));
        env.press();
        QCOMPARE(env.prompts.messageTexts(), QStringList({QStringLiteral("OK")}));
        QCOMPARE(env.rows(QStringLiteral("SELECT \"Add\", Modify, \"Delete\", \"View\", "
                                         "\"Print\" FROM UserProfile WHERE Position = 'CLERK'")),
                 QStringList({QStringLiteral("|Y|||N")}));
    }

    // Only a table of the database is taken; anything else is refused before any SQL runs on it.
    void unknownNamesAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown") << QStringLiteral("Ledger");
        // Names carrying quotes, a semicolon, a list of two tables, or SQLite's own sqlite_master
        // (which every SQLite database has) must all get the same no-such-table message as an
        // unknown name.
        QTest::newRow("quote") << QStringLiteral("Items\"; DROP TABLE Sundries; --");
        QTest::newRow("single quote") << QStringLiteral("Items'");
        QTest::newRow("semicolon") << QStringLiteral("Items;");
        QTest::newRow("two tables") << QStringLiteral("Items, Sundries");
        QTest::newRow("engine's own") << QStringLiteral("sqlite_master");
    }
    void unknownNamesAreRefused() {
        QFETCH(QString, name);
        Env env;
        const QStringList before = contents(*env.db);
        env.type(name);
        env.press();
        QCOMPARE(env.prompts.messageTexts().size(), 1);
        // The message embeds the typed name verbatim and separates its lines with \r.
        QCOMPARE(env.prompts.lastMessage().text,
                 QStringLiteral(
                     "Error No. : 1\rno such table: %1\r\rIf you continuously experience such "
                     "errors then please contact your Program vendor.")
                     .arg(name));
        // An unchanged snapshot shows that nothing ran. For example, Sundries still exists after
        // the row whose name contains DROP TABLE.
        QCOMPARE(contents(*env.db), before);
    }

    // The repair is one transaction: a value the table does not take leaves every field as it was.
    void failedRepairChangesNothing() {
        Env env;
        // Code's CHECK rejects empty text, which is the value text fields receive, while Weight
        // alone would have become 0. The row reading 1|Null|Null afterwards shows that Weight's
        // change was undone too.
        env.db->executeScript(
            QStringLiteral("CREATE TABLE Strict (ID INTEGER, Weight REAL, Code TEXT COLLATE NOCASE "
                           "CHECK (Code <> ''));"
                           "INSERT INTO Strict VALUES (1, NULL, NULL);"));
        env.type(QStringLiteral("Strict"));
        env.press();
        QCOMPARE(env.prompts.messageTexts().size(), 1);
        QVERIFY2(env.prompts.lastMessage().text.contains(QStringLiteral("CHECK constraint failed")),
                 qPrintable(env.prompts.lastMessage().text));
        QCOMPARE(env.rows(QStringLiteral("SELECT * FROM Strict")),
                 QStringList({QStringLiteral("1|Null|Null")}));
    }

    // A failed opening ends the press, even when an earlier press left a connection.
    void failedOpenRepairsNothing() {
        // The first press succeeds; the test comment says it leaves a connection. The Null row
        // inserted after it is what the failing press must leave alone.
        Env env;
        env.type(QStringLiteral("Sundries"));
        env.press();
        env.db->execute(
            QStringLiteral("INSERT INTO Sundries VALUES ('new', NULL, NULL, NULL, NULL)"));
        // The old value is restored right after the press and before any QCOMPARE, because a
        // failed comparison returns early and would otherwise leave the wrong key set for later
        // tests.
        const QByteArray key = qgetenv("TOLVANE_DB_PASSWORD");
        qputenv("TOLVANE_DB_PASSWORD", "not the key");
        env.press();
        qputenv("TOLVANE_DB_PASSWORD", key);
        QCOMPARE(env.prompts.messageTexts().size(), 2);
        QVERIFY(env.prompts.lastMessage().text.startsWith(
            QStringLiteral("Error No. : 3031\rNot a valid password.")));
        // Due would read 1899-12-30 if the earlier connection had been reused for the repair.
        QCOMPARE(env.rows(QStringLiteral("SELECT Due FROM Sundries WHERE Note = 'new'")),
                 QStringList({QStringLiteral("Null")}));
    }

    // Field kinds come from the declared types of the delivered database.
    void deliveredFieldKinds() {
        // No Env or window is built; TableFields is read directly from a freshly opened database.
        TestHome home;
        auto db = Database::open(home.file(QStringLiteral("Bookwell12.mdb")), DatabasePassword());
        QHash<QString, FieldKind> kinds;
        for (const QString& table : {QStringLiteral("Voucher"), QStringLiteral("Account"),
                                     QStringLiteral("FinancialYear")})
            for (const auto& f : nullmend::TableFields(*db, table))
                kinds.insert(table + QLatin1Char('.') + f.name, f.kind);
        QCOMPARE(kinds.value(QStringLiteral("Voucher.FromDate")), FieldKind::Date);
        QCOMPARE(kinds.value(QStringLiteral("Voucher.Date")), FieldKind::Date);
        QCOMPARE(kinds.value(QStringLiteral("Voucher.PurchaseBillDate")), FieldKind::Date);
        QCOMPARE(kinds.value(QStringLiteral("FinancialYear.StartDate")), FieldKind::Date);
        QCOMPARE(kinds.value(QStringLiteral("Voucher.GrossWt")), FieldKind::Double);
        QCOMPARE(kinds.value(QStringLiteral("Voucher.VchNo")), FieldKind::Long);
        QCOMPARE(kinds.value(QStringLiteral("Account.PayeeID")), FieldKind::Long);
        // FromTime is expected as Other, so a time field does not receive the Date kind.
        QCOMPARE(kinds.value(QStringLiteral("Voucher.FromTime")), FieldKind::Other);
        QCOMPARE(kinds.value(QStringLiteral("Voucher.VehicleNo")), FieldKind::Other);
        QCOMPARE(kinds.value(QStringLiteral("Account.Address")), FieldKind::Other);
    }
};

QTEST_MAIN(tst_Nullmend)
#include "tst_nullmend.moc"
