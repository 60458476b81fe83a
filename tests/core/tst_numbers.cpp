/*
 * Table-driven QtTest cases pin down the number helpers: Val reads a number from the start of
 * text, NumberForm writes at most 15 significant digits, and FixedDecimals, TwoDecimals and the
 * cents functions round typed amounts. FitsDigits and Thousandths decide what a box may keep, and
 * RoundHalfEven rounds halves to even. Each *_data slot fills columns that QTest feeds, row by
 * row, to the slot of the same name through QFETCH, so the fetched types must match the addColumn
 * types. No state is shared between slots.
 */
#include "core/numbers.h"
#include "core/runtimeerror.h"

#include <QtTest>
#include <limits>

using namespace tolvane;

class tst_Numbers : public QObject {
    Q_OBJECT
private slots:
    // Val drops blanks, tabs and line feeds anywhere in the text, then reads the longest number at
    // the start. "12.5.3" stops at the second point, "7kg" stops at the unit, "\t1\n2" joins to
    // 12, and text without digits gives 0 rather than an error.
    void val_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("two points") << "12.5.3" << 12.5;
        QTest::newRow("blanks inside") << "1 000" << 1000.0;
        QTest::newRow("unit after") << "7kg" << 7.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("tabs and line feeds") << "\t1\n2" << 12.0;
        QTest::newRow("sign") << " -3.5" << -3.5;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        // E or D starts an exponent, so "2d2" is 2×10² = 200. An exponent with no digits after it
        // is ignored, so "4e" gives 4.
        QTest::newRow("exponent") << "1.5E3" << 1500.0;
        QTest::newRow("D exponent") << "2d2" << 200.0;
        QTest::newRow("exponent without digits") << "4e" << 4.0;
        // A comma ends the number, so "1,5" reads as 1. 1e-400 underflows to 0 instead of failing.
        QTest::newRow("comma is no separator") << "1,5" << 1.0;
        QTest::newRow("tiny") << "1e-400" << 0.0;
    }
    void val() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(Val(text), value);
    }

    // NumberForm's 15 significant digits hide binary error: 0.1*3 and 0.1+0.2 both show "0.3". 1/3
    // ends after fifteen threes, while 2/3 rounds its last digit up to 7. Negative zero shows as
    // "0".
    void form_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.5 * 4 << "10";
        QTest::newRow("binary fraction") << 0.1 * 3 << "0.3";
        QTest::newRow("sum") << 0.1 + 0.2 << "0.3";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("net") << 1500.0 - 500.0 - 37.5 << "962.5";
        QTest::newRow("negative") << -500.0 << "-500";
        QTest::newRow("small") << 0.000125 << "0.000125";
        // Exponent form starts at 1e15. 999999999999999 still has 15 digits and is written out,
        // while 1e15 needs a sixteenth digit and becomes "1E+15", with trailing zeros of the
        // mantissa dropped, as in "-1.25E+20".
        QTest::newRow("below exponent form") << 999999999999999.0 << "999999999999999";
        QTest::newRow("exponent form") << 1e15 << "1E+15";
        QTest::newRow("exponent with digits") << -1.25e20 << "-1.25E+20";
        QTest::newRow("15 digits") << 1.0 / 3.0 << "0.333333333333333";
        QTest::newRow("rounded up") << 2.0 / 3.0 << "0.666666666666667";
    }
    void form() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberForm(value), text);
    }

    // Amounts show as typed: rounded half away from zero on the 15 significant digits, not on
    // the binary value just below the half.
    void fixedDecimals_data() {
        // 2.675 is stored just below 2.675, so rounding the binary value would give 2.67. Taken to
        // 15 significant digits first, it is 2.675, which rounds away from zero to 2.68.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.675") << 2.675 << 2 << "2.68";
        QTest::newRow("1.005") << 1.005 << 2 << "1.01";
        QTest::newRow("20.005") << 20.005 << 2 << "20.01";
        QTest::newRow("50.555") << 50.555 << 2 << "50.56";
        // 999999.995 carries into a new digit, giving 1000000.00. A negative that rounds to zero,
        // such as -0.004, is written without a minus.
        QTest::newRow("999999.995") << 999999.995 << 2 << "1000000.00";
        QTest::newRow("negative") << -2.675 << 2 << "-2.68";
        QTest::newRow("rounds to zero, no sign") << -0.004 << 2 << "0.00";
        QTest::newRow("whole") << 150.0 << 2 << "150.00";
        QTest::newRow("a sum of typed amounts") << 0.1 + 0.2 << 2 << "0.30";
        QTest::newRow("no decimals") << 2.5 << 0 << "3";
        QTest::newRow("three decimals") << 0.0005 << 3 << "0.001";
        // 1e17 has more than 15 digits, so its digits are written as they stand and padded after
        // the point. A value that is not finite gives an empty string.
        QTest::newRow("past 15 digits") << 1e17 << 2 << "100000000000000000.00";
        QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << 2 << "";
    }
    void fixedDecimals() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(FixedDecimals(value, decimals), text);
    }

    // A charge in cents is the amount the two-decimal form shows, and reads back as itself.
    void cents_data() {
        // Each money row is checked both ways in cents(): the cents value, its text against
        // TwoDecimals of the amount, and a round trip through CentsAmount.
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("money");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("2.675") << 2.675 << true << qint64(268);
        QTest::newRow("1.005") << 1.005 << true << qint64(101);
        QTest::newRow("999999.995") << 999999.995 << true << qint64(100000000);
        QTest::newRow("100.125") << 100.125 << true << qint64(10013);
        QTest::newRow("negative") << -2.675 << true << qint64(-268);
        QTest::newRow("a sum of typed amounts") << 0.1 + 0.2 << true << qint64(30);
        QTest::newRow("largest a box takes") << 999999999.999 << true << qint64(100000000000);
        // Cents accepts up to 16 significant digits: 9999999999999990 becomes 999999999999999000
        // cents. 1e16 has 17 digits and gives none, as infinity and NaN do.
        QTest::newRow("16 digits") << 9999999999999990.0 << true << qint64(999999999999999000);
        QTest::newRow("17 digits") << 1e16 << false << qint64(0);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << qint64(0);
        QTest::newRow("not a number")
            << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
    }
    void cents() {
        QFETCH(double, amount);
        QFETCH(bool, money);
        QFETCH(qint64, cents);
        const std::optional<qint64> c = Cents(amount);
        QCOMPARE(c.has_value(), money);
        // Rows without a money value stop after the has_value check, since their cents column is
        // unused.
        if (!money) return;
        QCOMPARE(*c, cents);
        // The cents text must equal the two-decimal form of the amount. The amount rebuilt from
        // cents must give back the same cents and the same text, so reading and writing agree for
        // every accepted row.
        QCOMPARE(CentsText(cents), TwoDecimals(amount));
        QCOMPARE(Cents(CentsAmount(cents)), c);
        QCOMPARE(TwoDecimals(CentsAmount(cents)), CentsText(cents));
    }

    void fits_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits");  // at most 9 digits before the point and 3 after
        QTest::newRow("largest") << 999999999.999 << true;
        QTest::newRow("ten digits") << 1000000000.0 << false;
        // 999999999.9999999 fails because at three decimals it rounds to ten digits before the
        // point. 1e308 fails too.
        QTest::newRow("rounds up to ten digits") << 999999999.9999999 << false;
        QTest::newRow("four decimals") << 0.0001 << false;
        // 0.1*3 passes: its binary tail past three decimals does not count against the limit of 3.
        QTest::newRow("binary fraction") << 0.1 * 3 << true;
        QTest::newRow("negative") << -999999999.5 << true;
        QTest::newRow("exponent form") << 1e308 << false;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
    }
    void fits() {
        QFETCH(double, value);
        QFETCH(bool, fits);
        QCOMPARE(FitsDigits(value, 9, 3), fits);
    }

    // Counts of thousandths for exact arithmetic: only values a box may keep have one.
    void thousandths_data() {
        // Thousandths is the value times 1000 as a whole count, given only when it is exact at
        // three decimals and has at most 15 digits. 999999999999.999 gives 999999999999999, while
        // 0.3125 (four decimals) and 1e12 (thirteen digits before the point) give none.
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("count");  // -1: none
        QTest::newRow("three decimals") << 1000.001 << qint64(1000001);
        QTest::newRow("binary fraction") << 0.1 * 3 << qint64(300);
        QTest::newRow("negative") << -999.999 << qint64(-999999);
        QTest::newRow("twelve digits") << 999999999999.999 << qint64(999999999999999);
        QTest::newRow("four decimals") << 0.3125 << qint64(-1);
        QTest::newRow("thirteen digits") << 1e12 << qint64(-1);
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(-1);
    }
    void thousandths() {
        QFETCH(double, value);
        QFETCH(qint64, count);
        const std::optional<qint64> t = Thousandths(value);
        // value_or(-1) lets the table write -1 for "none"; no row expects an actual count of -1.
        QCOMPARE(t.value_or(-1), count);
    }

    // RoundHalfEven sends exact halves to the even neighbour for both signs: 2.5→2, 3.5→4,
    // -2.5→-2. A value as large as 1e300 throws RuntimeError rather than returning a result.
    void rounding() {
        QCOMPARE(RoundHalfEven(2.5), 2);
        QCOMPARE(RoundHalfEven(3.5), 4);
        QCOMPARE(RoundHalfEven(-2.5), -2);
        QCOMPARE(RoundHalfEven(7.4999), 7);
        QVERIFY_THROWS_EXCEPTION(RuntimeError, RoundHalfEven(1e300));
    }
};

// QTEST_MAIN supplies main, which runs the private slots in order. The .moc include is needed
// because a Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_Numbers)
#include "tst_numbers.moc"
