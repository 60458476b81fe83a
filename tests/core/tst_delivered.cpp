/*
 * Checks that the database files found in a fresh test home have the expected tables, columns and
 * seeded rows, that the admin password is stored only as a hash, and that only the company file is
 * encrypted. Each test builds its own TestHome and reaches the files through home.file. The table
 * check is data driven: each row names a file, a table and the columns it must at least have. The
 * company file is opened with DatabasePassword(), and the printing file is opened without one.
 */
#include "core/database.h"
#include "core/passwordhash.h"
#include "core/settings.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QtTest>

using namespace tolvane;
using namespace tolvane::test;

namespace {
// Builds prefix1 through prefixn in order, so numbered("T", 3) gives T1, T2, T3; for n below 1 the
// loop never runs and the list is empty.
QStringList numbered(const QString& prefix, int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << prefix + QString::number(i);
    return out;
}
}  // namespace

class tst_Delivered : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a file, a table and the columns that must be present; extra columns in the
    // file do not fail the test.
    void tablesAndFields_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        const QString company = QString::fromLatin1(kCompanyDbFile);
        QTest::newRow("Voucher") << company << "Voucher"
            << QStringList{"VoucherID", "TransactionType", "OT1", "GrossTare", "VchNo", "FromDate",
                           "ToDate", "FromTime", "ToTime", "GrossWt", "TareWt", "BagsWt", "NetWt",
                           "VehicleNo", "SupplierName", "Bags", "WPB", "ItemName", "BuyerName",
                           "FirstCharges", "SecondCharges", "PurchaseBillNo", "GRRRNo", "Date",
                           "PurchaseBillDate", "CashDetails1", "CashDetails2", "CashDetails3",
                           "LongNarration"};
        QTest::newRow("Options") << company << "Options"
            << QStringList{"OT2", "AskForBillPrinting", "OT3", "OT19", "OT4", "OT20", "OT21", "OT34",
                           "OT22", "OT11", "OT12", "OT13", "OT33"};
        QTest::newRow("VatJournal") << company << "VatJournal" << QStringList{"Date"};
        QTest::newRow("Company") << company << "Company"
            << QStringList{"CompanyName", "Address", "Address2", "City", "Phone", "Mobile", "Email",
                           "TinNo", "CSTNo", "DealsIn"};
        QTest::newRow("Users") << company << "Users"
            << QStringList{"UserID", "UserName", "UserFullName", "UserPosition", "Password"};
        QTest::newRow("Position") << company << "Position" << QStringList{"PositionId", "PositionName"};
        QTest::newRow("UserProfile") << company << "UserProfile"
            << QStringList{"Position", "Entry", "Add", "Modify", "Delete", "View", "Print"};
        // These tables only have to exist, so their rows carry an empty field list and the loop in
        // tablesAndFields checks nothing more.
        for (const char* t : {"FinancialYear", "Account", "Items", "MilkRates"})
            QTest::newRow(t) << company << t << QStringList{};
        // The Printing table needs 50 T columns, 40 each of N, C and M, plus the two dates: 172
        // names in all.
        QTest::newRow("Printing") << QString::fromLatin1(kPrintingDbFile) << "Printing"
            << numbered("T", 50) + numbered("N", 40) + numbered("C", 40) + numbered("M", 40) +
                   QStringList{"FromDate", "ToDate"};
        QTest::newRow("Develop") << QString::fromLatin1(kPackageDbFile) << "Develop"
                                 << QStringList{"SplashPicture"};
    }
    void tablesAndFields() {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        TestHome home;
        // Only the company file is keyed; every other file gets an empty QString as its password.
        const bool keyed = file == QString::fromLatin1(kCompanyDbFile);
        auto db = Database::open(home.file(file), keyed ? DatabasePassword() : QString());
        // The failure message names the table, and below it table.field, so a failing row shows
        // what is absent.
        QVERIFY2(db->tableNames().contains(table), qPrintable(table));
        const QStringList have = db->fieldNames(table);
        for (const QString& f : fields) QVERIFY2(have.contains(f), qPrintable(table + "." + f));
    }

    void deliveredRows() {
        TestHome home;
        auto db = Database::open(home.file(QString::fromLatin1(kCompanyDbFile)), DatabasePassword());
        // firstRow yields something testable as a bool, and QVERIFY stops the test before options
        // is dereferenced when no row came back.
        const auto options = db->firstRow(QStringLiteral("SELECT * FROM Options"));
        QVERIFY(options);
        QCOMPARE(options->text("OT2"), QStringLiteral("N"));
        QCOMPARE(options->text("OT20"), QStringLiteral("N"));
        QCOMPARE(options->text("OT21"), QStringLiteral("1"));
        QCOMPARE(options->text("OT34"), QStringLiteral("9600"));
        // OT11 must be a real null, not the empty text that text() might return for it.
        QVERIFY(isNull(options->value("OT11")));
        QCOMPARE(db->query(QStringLiteral("SELECT * FROM Company")).recordCount(), 1);
        QVERIFY(!db->hasRow(QStringLiteral("SELECT * FROM VatJournal")));
        // The SUPER USER position must have exactly 12 profile rows.
        QCOMPARE(db->query(QStringLiteral("SELECT * FROM UserProfile WHERE Position = 'SUPER USER'"))
                     .recordCount(), 12);

        const auto admin = db->firstRow(QStringLiteral("SELECT * FROM Users WHERE UserName = ?"),
                                        {QStringLiteral("admin")});
        QVERIFY(admin);
        QCOMPARE(admin->text("UserPosition"), QStringLiteral("SUPER USER"));
        const QString stored = admin->text("Password");
        // The stored value must not hold the plain password in any letter case.
        QVERIFY(!stored.contains(QStringLiteral("admin"), Qt::CaseInsensitive));
        // The check ignores letter case ("ADMIN" passes) but not extra characters (a trailing
        // blank fails), and an empty stored value never verifies.
        QVERIFY(VerifyPassword(stored, QStringLiteral("admin")));
        QVERIFY(VerifyPassword(stored, QStringLiteral("ADMIN")));
        QVERIFY(!VerifyPassword(stored, QStringLiteral("admin ")));
        QVERIFY(!VerifyPassword(QString(), QStringLiteral("")));

        auto printing = Database::open(home.file(QString::fromLatin1(kPrintingDbFile)));
        QVERIFY(!printing->hasRow(QStringLiteral("SELECT * FROM Printing")));
    }

    void companyFileIsEncrypted() {
        TestHome home;
        QFile f(home.file(QString::fromLatin1(kCompanyDbFile)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // An SQLite file starts with the 16-byte text "SQLite format 3"; an encrypted file must
        // not, and known row text must not appear in it either.
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("Weight Slip"));
        QVERIFY(!bytes.contains("SUPER USER"));
        // Opening the company file without its password must throw rather than give back an
        // unusable handle.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, Database::open(f.fileName()));
        // The plain files are ordinary SQLite files.
        QFile p(home.file(QString::fromLatin1(kPrintingDbFile)));
        QVERIFY(p.open(QIODevice::ReadOnly));
        // Reading only the header length is enough to see the plain SQLite signature.
        QVERIFY(p.read(16).startsWith("SQLite format 3"));
    }
};

QTEST_MAIN(tst_Delivered)
#include "tst_delivered.moc"
