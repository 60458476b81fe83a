/*
 * QtTest cases check the rights lookup against UserProfile rows, the Denies and Allowed helpers
 * built on it, the error when no company connection exists, and ColorFromNumber. lookup adds two
 * profile rows to a test company database, then GetUserRight reads one action column for a
 * position and entry. Denies is true only for the exact "N". Allowed takes the position from
 * CurrentUserPosition, so that global is set before the call and cleared after it.
 */
#include "core/dbmodule.h"
#include "core/modvouchermodify.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace tolvane;
using namespace modVoucherModify;

Q_DECLARE_METATYPE(QVariant)

class tst_Rights : public QObject {
    Q_OBJECT
private slots:
    void lookup_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("denied");
        // A missing row gives an empty string, not Null, while a Null cell or an unknown action
        // column gives Null. Position and entry match without regard to case, and a quote inside
        // the position still matches.
        QTest::newRow("no row") << "CLERK" << "User" << "Add" << QVariant(QString("")) << false;
        QTest::newRow("Y") << "CLERK" << "Sales" << "Add" << QVariant(QString("Y")) << false;
        QTest::newRow("N") << "CLERK" << "Sales" << "Delete" << QVariant(QString("N")) << true;
        QTest::newRow("lower-case n allows") << "CLERK" << "Sales" << "Modify" << QVariant(QString("n")) << false;
        QTest::newRow("Null allows") << "CLERK" << "Sales" << "View" << QVariant() << false;
        QTest::newRow("unknown action") << "CLERK" << "Sales" << "add" << QVariant() << false;
        QTest::newRow("position without case") << "clerk" << "SALES" << "Delete" << QVariant(QString("N")) << true;
        QTest::newRow("quote in position") << "O'BRIEN" << "Sales" << "Print" << QVariant(QString("N")) << true;
        QTest::newRow("before login") << "" << "Sales" << "Delete" << QVariant(QString("")) << false;
    }
    void lookup() {
        QFETCH(QString, position);
        QFETCH(QString, entry);
        QFETCH(QString, action);
        QFETCH(QVariant, expected);
        QFETCH(bool, denied);
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        auto& db = dbModule::Company();
        db.addRow("UserProfile", {{"Position", "CLERK"}, {"Entry", "Sales"}, {"Add", "Y"},
                                  {"Modify", "n"}, {"Delete", "N"}, {"View", QVariant()},
                                  {"Print", "Y"}});
        db.addRow("UserProfile", {{"Position", "O'BRIEN"}, {"Entry", "Sales"}, {"Print", "N"}});
        const QVariant got = GetUserRight(position, entry, action);
        QCOMPARE(isNull(got), isNull(expected));
        if (!isNull(expected)) QCOMPARE(got.toString(), expected.toString());
        // An action name that is not a column yields an invalid QVariant rather than an error.
        if (action == "add") QVERIFY(!got.isValid());
        QCOMPARE(Denies(got), denied);
        CurrentUserPosition = position;
        QCOMPARE(Allowed(entry, action), !denied);
        CurrentUserPosition.clear();
    }

    void noConnectionIsAnError() {
        // With the company connection reset, the lookup throws RuntimeError instead of answering.
        dbModule::CompanyDb.reset();
        QVERIFY_THROWS_EXCEPTION(RuntimeError, GetUserRight("SUPER USER", "Sales", "Add"));
    }

    void colourNumbers() {
        // The number's low byte becomes red: 15987693 is 0xF3F3ED, and 0xED is 237.
        QCOMPARE(ColorFromNumber(QString("15987693").toLongLong()), QColor(237, 243, 243));
        QCOMPARE(ColorFromNumber(0xFFFFFF), QColor(Qt::white));
    }
};

QTEST_MAIN(tst_Rights)
#include "tst_rights.moc"
