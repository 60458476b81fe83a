// The one reader of the settings row, as the slips, printing and the daily summary take it, and
// the device a port number opens.
#include "core/dbmodule.h"
#include "core/options.h"
#include "core/settings.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace tolvane;

// Registering QVariant as a metatype lets it serve as a QTest column type in the _data slots.
Q_DECLARE_METATYPE(QVariant)

namespace {
// Sets one column on every Options row, with the value bound as a parameter. The column name is
// pasted into the SQL text, and the tests pass only fixed names.
void setOption(const QString& field, const QVariant& value) {
    dbModule::ExecuteSQL(QStringLiteral("UPDATE Options SET %1 = ?").arg(field), {value});
}
}  // namespace

class tst_Options : public QObject {
    Q_OBJECT
private slots:
    // IsYes accepts only the exact text "Y". Lower case, a trailing blank, the empty text and Null
    // all count as no.
    void isYes_data() {
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Y") << QVariant("Y") << true;
        QTest::newRow("lower-case y") << QVariant("y") << false;
        QTest::newRow("N") << QVariant("N") << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("Null") << QVariant() << false;
        QTest::newRow("with a blank") << QVariant("Y ") << false;
    }
    void isYes() {
        QFETCH(QVariant, flag);
        QFETCH(bool, yes);
        QCOMPARE(IsYes(flag), yes);
    }

    // The indicator's switch: set up only by "Y", polled unless Null or "N".
    void scaleSwitch_data() {
        QTest::addColumn<QVariant>("ot20");
        QTest::addColumn<bool>("scaleOn");
        QTest::addColumn<bool>("pollScale");
        // OT20 drives two separate flags: scaleOn needs exactly "Y", while pollScale is false only
        // for "N" and Null. So "y", "n" and "" still poll without setting the indicator up.
        QTest::newRow("Y") << QVariant("Y") << true << true;
        QTest::newRow("N") << QVariant("N") << false << false;
        QTest::newRow("Null") << QVariant() << false << false;
        QTest::newRow("lower-case y") << QVariant("y") << false << true;
        QTest::newRow("lower-case n") << QVariant("n") << false << true;
        QTest::newRow("empty") << QVariant("") << false << true;
    }
    void scaleSwitch() {
        QFETCH(QVariant, ot20);
        QFETCH(bool, scaleOn);
        QFETCH(bool, pollScale);
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        setOption("OT20", ot20);
        // ReadOptions runs after setOption, so the flags reflect the value just stored.
        const ProgramOptions o = ReadOptions(dbModule::Company());
        QCOMPARE(o.scaleOn, scaleOn);
        QCOMPARE(o.pollScale, pollScale);
    }

    // Null stays apart from the empty text where a reader tells them apart (the gateway and the
    // mobile number arm the daily summary only when not Null).
    void nullsAndDefaults() {
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        // With these fields Null, the defaults show: both SMS optionals are empty, smsPart2 is an
        // empty QString, the baud rate falls back to "9600" and the port stays Null.
        for (const char* f : {"OT11", "OT12", "OT13", "OT33", "OT34", "OT21"})
            setOption(f, QVariant());
        ProgramOptions o = ReadOptions(dbModule::Company());
        QVERIFY(!o.smsGateway && !o.smsMobile);
        QCOMPARE(o.smsPart2, QString());
        QCOMPARE(o.baudRate, QString("9600"));
        QVERIFY(isNull(o.comPort));
        // Empty text is then stored. The optionals now hold "" instead of nothing, while the baud
        // rate still falls back to "9600" until "19200" is stored.
        for (const char* f : {"OT11", "OT33", "OT34"}) setOption(f, "");
        setOption("OT12", "&msg=");
        setOption("OT21", "3");
        o = ReadOptions(dbModule::Company());
        QCOMPARE(o.smsGateway, std::optional<QString>(""));
        QCOMPARE(o.smsMobile, std::optional<QString>(""));
        QCOMPARE(o.smsPart2, QString("&msg="));
        QCOMPARE(o.baudRate, QString("9600"));
        QCOMPARE(o.comPort, QVariant("3"));
        setOption("OT34", "19200");
        QCOMPARE(ReadOptions(dbModule::Company()).baudRate, QString("19200"));
    }

    // "The row" is the first one; none is an error for the readers that need one.
    void whichRow() {
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        Database& db = dbModule::Company();
        // With two rows, the first row's OT4 decides. "N" means no direct printing until that row
        // is deleted and the "Y" row becomes first.
        setOption("OT4", "N");
        db.addRow("Options", {{"OT4", "Y"}});
        QVERIFY(!ReadOptions(db).directToPrinter);
        db.execute("DELETE FROM Options WHERE OT4 = 'N'");
        QVERIFY(ReadOptions(db).directToPrinter);
        // With no row left, FindOptions reports none, and ReadOptions throws RuntimeError with
        // NoCurrentRecord instead of returning defaults.
        db.execute("DELETE FROM Options");
        QVERIFY(!FindOptions(db));
        try {
            ReadOptions(db);
            QFAIL("no error");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), err::NoCurrentRecord);
        }
    }

    // SerialDevicePath maps port n to /dev/ttyS(n-1), so COM12 is /dev/ttyS11. If the environment
    // variable TOLVANE_COM<n> is set, it names the device instead, as /dev/ttyUSB0 does for COM3.
    void devicePath_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << 1 << ""
                              << "/dev/ttyS0";
        QTest::newRow("COM12") << 12 << ""
                               << "/dev/ttyS11";
        QTest::newRow("COM3 on an adapter") << 3 << "/dev/ttyUSB0"
                                            << "/dev/ttyUSB0";
    }
    void devicePath() {
        QFETCH(int, port);
        QFETCH(QString, named);
        QFETCH(QString, device);
        // The variable is set or removed before the call and removed after it, so one row's
        // setting cannot reach the next.
        const QByteArray variable = "TOLVANE_COM" + QByteArray::number(port);
        if (named.isEmpty())
            qunsetenv(variable.constData());
        else
            qputenv(variable.constData(), named.toLocal8Bit());
        QCOMPARE(SerialDevicePath(port), device);
        qunsetenv(variable.constData());
    }
};

QTEST_MAIN(tst_Options)
#include "tst_options.moc"
