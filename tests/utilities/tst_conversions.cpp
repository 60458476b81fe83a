/*
 * Tests FixedPoint, a signed 64-bit count of ten-thousandths (count 12346 is 1.2346), and
 * UnitConverter, which fills every unit of a quantity from one typed value. FixedPoint is checked
 * for reading text with ties rounded to even, regional separators and range limits, for showing
 * text, and for moving to and from double. Converter results are checked in three ways: against
 * exact expected text, against independent definitions in kTruths with a 1% tolerance, and for
 * what stays stored after a failed conversion. copyText's clipboard layout is checked last.
 */
#include "utilities/conversions.h"

#include <QtTest>
#include <cmath>
#include <cstring>

using namespace tolvane;

namespace {

// The expected value for any input that cannot be represented as a count.
const std::optional<FixedPoint> kNone;
// count(10000) stands for the value 1.
std::optional<FixedPoint> count(qint64 c) {
    return FixedPoint::fromCount(c);
}
// QCOMPARE compares doubles loosely; these must be the very same double.
bool same(double a, double b) {
    // Compares bit patterns, so 0.0 and -0.0 count as different.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Finds a unit by its box name in Units(). An unknown name ends the run through qFatal, so a
// mistyped name in test data cannot pass silently.
Unit unitNamed(const QString& box) {
    for (const UnitInfo& u : Units())
        if (QLatin1String(u.box) == box) return u.unit;
    qFatal("no unit %s", qPrintable(box));
}

// "Feet=5280 Yard=1760" as pairs of unit and shown value.
QList<QPair<Unit, QString>> expected(const QString& list) {
    QList<QPair<Unit, QString>> pairs;
    // Blank parts are skipped, so doubled spaces in a list do no harm. Each item is split at '='
    // into a box name and the expected text.
    for (const QString& item : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = item.split(QLatin1Char('='));
        pairs.append({unitNamed(kv[0]), kv[1]});
    }
    return pairs;
}

// Each unit in a common base (metres, kelvin, seconds, grams, millilitres, square metres):
// base = (value + offset) * scale, from the units' definitions rather than the converter's
// rounded factors.
struct Truth {
    Unit unit;
    double scale;
    double offset = 0;
};
// The inch in metres, the pound in grams, the imperial pint in millilitres and the day in seconds.
constexpr double kInch = 0.0254, kPound = 453.59237, kPint = 568.26125, kDay = 86400;
constexpr double kSquareInch = kInch * kInch;
// Temperatures go to kelvin. For example, 100 °C gives (100 + 273.15) * 1 = 373.15, and 373.15 /
// (5/9) - 459.67 = 212 °F. A month is 365/12 days and a year has 365 days, so one month is 2628000
// seconds.
const Truth kTruths[] = {
    {Unit::Milli, 0.001},
    {Unit::Centi, 0.01},
    {Unit::Metre, 1},
    {Unit::Kilo, 1000},
    {Unit::Inch, kInch},
    {Unit::Feet, 12 * kInch},
    {Unit::Yard, 36 * kInch},
    {Unit::Mile, 63360 * kInch},
    {Unit::Centig, 1, 273.15},
    {Unit::Faren, 5.0 / 9.0, 459.67},
    {Unit::Secs, 1},
    {Unit::Mins, 60},
    {Unit::Hours, 3600},
    {Unit::Days, kDay},
    {Unit::Months, 365 * kDay / 12},
    {Unit::Years, 365 * kDay},
    {Unit::Gram, 1},
    {Unit::Kilos, 1000},
    {Unit::Tonne, 1e6},
    {Unit::Ounce, kPound / 16},
    {Unit::Pound, kPound},
    {Unit::Stone, 14 * kPound},
    {Unit::Ton, 2240 * kPound},
    {Unit::Millil, 1},
    {Unit::Letre, 1000},
    {Unit::Pint, kPint},
    {Unit::Quart, 2 * kPint},
    {Unit::Gallon, 8 * kPint},
    {Unit::Scenti, 1e-4},
    {Unit::SMetre, 1},
    {Unit::SHectare, 1e4},
    {Unit::SKilo, 1e6},
    {Unit::SInch, kSquareInch},
    {Unit::Sfeet, 144 * kSquareInch},
    {Unit::Sacre, 43560 * 144 * kSquareInch},
    {Unit::Smile, 63360.0 * 63360 * kSquareInch},
};
// A linear search; a unit missing from kTruths ends the run through qFatal.
Truth truthOf(Unit u) {
    for (const Truth& t : kTruths)
        if (t.unit == u) return t;
    qFatal("no definition of %s", unitInfo(u).box);
}

}  // namespace

class tst_Conversions : public QObject {
    Q_OBJECT

private slots:
    // The count is the value times 10000, rounded half to even. 1.00005 gives 10000.5, which
    // rounds to 10000, and 1.00015 gives 10001.5, which rounds to 10002. The largest text ends
    // .5807 for 2^63 - 1 counts. A tie at .58075 rounds up to the even 2^63, which is out of
    // range. Only optional blanks, a sign, digits and one point are taken.
    void readText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<FixedPoint>>("value");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("tie below, to even") << "1.00005" << count(10000);
        QTest::newRow("tie above, to even") << "1.00015" << count(10002);
        QTest::newRow("just past the tie") << "1.000050000000000000001" << count(10001);
        QTest::newRow("five decimals") << "1.23456" << count(12346);
        QTest::newRow("negative tie to zero") << "-0.00005" << count(0);
        QTest::newRow("blanks and sign") << "  -2.5 " << count(-25000);
        QTest::newRow("plus sign") << "+7" << count(70000);
        QTest::newRow("no whole part") << ".5" << count(5000);
        QTest::newRow("no decimals") << "5." << count(50000);
        QTest::newRow("largest") << "922337203685477.5807" << count(max);
        QTest::newRow("smallest") << "-922337203685477.5808" << count(min);
        QTest::newRow("rounds down into range") << "922337203685477.58074" << count(max);
        QTest::newRow("tie rounds out of range") << "922337203685477.58075" << kNone;
        QTest::newRow("one past the largest") << "922337203685477.5808" << kNone;
        QTest::newRow("far too large") << "123456789012345678901234567890" << kNone;
        QTest::newRow("empty") << "" << kNone;
        QTest::newRow("blanks") << "   " << kNone;
        QTest::newRow("letters") << "abc" << kNone;
        QTest::newRow("unit after") << "12kg" << kNone;
        QTest::newRow("two points") << "1.2.3" << kNone;
        QTest::newRow("sign alone") << "-" << kNone;
        QTest::newRow("point alone") << "." << kNone;
        QTest::newRow("blank inside") << "12 3" << kNone;
        QTest::newRow("exponent") << "1e3" << kNone;
        QTest::newRow("group separator") << "1,000" << kNone;
    }
    void readText() {
        QFETCH(QString, text);
        QFETCH(std::optional<FixedPoint>, value);
        QCOMPARE(FixedPoint::fromText(text, QLocale::c()), value);
    }

    // With German conventions the comma is the decimal point. 1.25 is refused, just as the C
    // locale refuses 1,000, and the comma is used again in output.
    void regionalFormat() {
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(FixedPoint::fromText(QStringLiteral("-1,25"), german), count(-12500));
        QCOMPARE(FixedPoint::fromText(QStringLiteral("1.25"), german), kNone);
        QCOMPARE(FixedPoint::fromCount(-12500).toText(german), QStringLiteral("-1,25"));
    }

    // Output drops trailing zeros and uses no group separators, and the smallest count prints in
    // full without overflowing.
    void showText_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("whole") << qint64(2120000) << "212";
        QTest::newRow("trailing zeros dropped") << qint64(-25000) << "-2.5";
        QTest::newRow("four decimals") << qint64(-177778) << "-17.7778";
        QTest::newRow("small") << qint64(5) << "0.0005";
        QTest::newRow("no group separators") << qint64(259000000000000) << "25900000000";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-922337203685477.5808";
    }
    void showText() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(FixedPoint::fromCount(count).toText(QLocale::c()), text);
    }

    void doubles() {
        // Rounded once: beyond 2^53 a count is not a double, and rounding it first would give
        // 900719925474.0996.
        QVERIFY(same(FixedPoint::fromCount(9007199254740995).toDouble(), 900719925474.0995));
        // Another count above 2^53, where only a single rounding of the quotient gives the
        // expected double.
        QVERIFY(same(FixedPoint::fromCount(5258986265376043509).toDouble(), 525898626537604.4));
        QVERIFY(same(FixedPoint::fromCount(-3).toDouble(), -0.0003));
        QVERIFY(same(FixedPoint::fromCount(std::numeric_limits<qint64>::min()).toDouble(),
                     -922337203685477.5808));
        // Back from a double: ties to even, and the range.
        QCOMPARE(FixedPoint::fromDouble(0.03125), count(312));  // 312.5 ten-thousandths
        QCOMPARE(FixedPoint::fromDouble(0.09375), count(938));  // 937.5
        // -2^63 / 10000 maps exactly onto the smallest count, while +2^63 / 10000 is one count
        // past the largest. NaN and infinity also give no value.
        QCOMPARE(FixedPoint::fromDouble(-0x1p63 / 10000),
                 count(std::numeric_limits<qint64>::min()));
        QCOMPARE(FixedPoint::fromDouble(0x1p63 / 10000), kNone);
        QCOMPARE(FixedPoint::fromDouble(std::nan("")), kNone);
        QCOMPARE(FixedPoint::fromDouble(HUGE_VAL), kNone);
        // Exact steps.
        QCOMPARE(FixedPoint::fromCount(10000).minus(32), count(-310000));
        QCOMPARE(FixedPoint::fromCount(1000000000000000000).times(10), kNone);
        QCOMPARE(FixedPoint::fromCount(std::numeric_limits<qint64>::min() + 1).minus(1), kNone);
    }

    // Each row converts text from one unit and lists the expected text of some results. Units not
    // listed go unchecked.
    void convert_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("results");
        QTest::newRow("boiling") << "Centig"
                                 << "100"
                                 << "Centig=100 Faren=212";
        QTest::newRow("where the scales meet") << "Centig"
                                               << "-40"
                                               << "Faren=-40";
        QTest::newRow("body heat") << "Faren"
                                   << "98.6"
                                   << "Centig=37";
        QTest::newRow("zero fahrenheit") << "Faren"
                                         << "0"
                                         << "Centig=-17.7778";
        QTest::newRow("a mile")
            << "Mile"
            << "1"
            << "Inch=63360 Feet=5280 Yard=1760 Milli=1609000 Centi=160900 Metre=1609 Kilo=1.609";
        QTest::newRow("an inch")
            << "Inch"
            << "1"
            << "Feet=0.0833 Yard=0.0278 Mile=0 Milli=25.4 Centi=2.54 Metre=0.0254 Kilo=0";
        QTest::newRow("a month") << "Months"
                                 << "1"
                                 << "Secs=2628000 Mins=43800 Hours=730 Days=30.4167 Years=0.0833";
        QTest::newRow("a year") << "Years"
                                << "1"
                                << "Secs=31536000 Mins=525600 Hours=8760 Days=365 Months=12";
        // A ton of 1/160 stone is 62.5 ten-thousandths: the tie goes to the even 62.
        QTest::newRow("a stone") << "Stone"
                                 << "1"
                                 << "Ounce=224 Pound=14 Gram=6350.176 Kilos=6.356 Ton=0.0062";
        // These factors come from the converter's rounded table. Kilos=6.356 for a stone lies
        // within the 1% that everyRouteAgreesWithTheDefinitions allows of the true 6.350.
        QTest::newRow("a kilogram") << "Kilos"
                                    << "1"
                                    << "Gram=1000 Ounce=35 Pound=2.205 Stone=0.1575 Ton=0.001";
        QTest::newRow("a thousand grams") << "Gram"
                                          << "1000"
                                          << "Ton=0.001";
        QTest::newRow("an acre") << "Sacre"
                                 << "1"
                                 << "Scenti=40471073.28 SMetre=4047.1073 SHectare=0.405 "
                                    "SInch=6272640 Sfeet=43560 Smile=0.0016";
        QTest::newRow("a square mile") << "Smile"
                                       << "1"
                                       << "Scenti=25900000000 SMetre=2590000 SHectare=259 "
                                          "SKilo=2.59 SInch=4014489600 Sfeet=27878400 Sacre=640";
        QTest::newRow("a hectare") << "SHectare"
                                   << "1"
                                   << "SMetre=10000 Sfeet=107640 Sacre=2.471";
        QTest::newRow("a square metre") << "SMetre"
                                        << "1"
                                        << "SHectare=0.0001 Sfeet=10.764";
        // The input is read as 1.2346 first, so millilitres come from the rounded value: 1234.6,
        // not 1234.56.
        QTest::newRow("five decimals") << "Letre"
                                       << "1.23456"
                                       << "Letre=1.2346 Millil=1234.6";
        // Read exactly: as a double 1.00005 lies above the tie and would give 1.0001.
        QTest::newRow("exact tie") << "Letre"
                                   << "1.00005"
                                   << "Letre=1 Millil=1000";
    }
    void convert() {
        QFETCH(QString, from);
        QFETCH(QString, text);
        QFETCH(QString, results);
        // A fresh converter each time, so every result shown comes from this one conversion.
        UnitConverter c(QLocale::c());
        QVERIFY(c.convert(unitNamed(from), text));
        for (const auto& [unit, shown] : expected(results))
            QVERIFY2(c.text(unit) == shown,
                     qPrintable(QStringLiteral("%1 is %2").arg(unitInfo(unit).box, c.text(unit))));
    }

    // Mile and Kilos are converted first so the stored results are non-zero. A result that a
    // failed conversion wrongly cleared or changed would then differ from its earlier text.
    void failures_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("changed");  // values the failed conversion stored
        QTest::newRow("empty") << "Centi"
                               << ""
                               << "";
        QTest::newRow("letters") << "Centi"
                                 << "abc"
                                 << "";
        // 10^15 is past the largest value of about 9.22 * 10^14, so the text is refused and
        // nothing is stored. 10^14 reads, so the source unit is stored before its first step
        // overflows.
        QTest::newRow("beyond the range") << "Centi"
                                          << "1000000000000000"
                                          << "";
        // The number reads, but its first result's exact step leaves the range.
        QTest::newRow("first step overflows") << "Centi"
                                              << "100000000000000"
                                              << "Centi=100000000000000";
        // The results before the failing one are stored.
        QTest::newRow("later step overflows")
            << "Ounce"
            << "900000000000000"
            << "Ounce=900000000000000 Pound=56250000000000 Stone=4017857142857.1432 "
               "Ton=25111607142.8571";
    }
    void failures() {
        QFETCH(QString, from);
        QFETCH(QString, text);
        QFETCH(QString, changed);
        UnitConverter c(QLocale::c());
        QVERIFY(c.convert(Unit::Mile, QStringLiteral("1")));
        QVERIFY(c.convert(Unit::Kilos, QStringLiteral("1")));
        // A copy of the converter's state before the failing call, used as the expected text for
        // every unit the failure must not touch.
        const UnitConverter before = c;
        QVERIFY(!c.convert(unitNamed(from), text));
        const auto stored = expected(changed);
        // Each unit must show its earlier text unless changed names it, in which case it must show
        // the listed value.
        for (const UnitInfo& u : Units()) {
            QString want = before.text(u.unit);
            for (const auto& [unit, shown] : stored)
                if (unit == u.unit) want = shown;
            QVERIFY2(c.text(u.unit) == want, u.box);
        }
    }

    // Every route of the factor table against the units' definitions: the rounded factors are
    // within 1% of the truth, so a wrong factor, step or target shows.
    void everyRouteAgreesWithTheDefinitions_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("text");
        // Every unit is converted from 1, 1000 and -250.5, covering small, large and negative
        // inputs, with rows named by box and text.
        for (const UnitInfo& u : Units())
            for (const char* text : {"1", "1000", "-250.5"})
                QTest::addRow("%s %s", u.box, text) << int(u.unit) << QString::fromLatin1(text);
    }
    void everyRouteAgreesWithTheDefinitions() {
        QFETCH(int, from);
        QFETCH(QString, text);
        UnitConverter c(QLocale::c());
        QVERIFY(c.convert(Unit(from), text));
        const Truth f = truthOf(Unit(from));
        // The input in base units, worked out independently of the converter. For example, Faren
        // 1000 gives (1000 + 459.67) * 5/9 ≈ 810.93 kelvin.
        const double base = (text.toDouble() + f.offset) * f.scale;
        // Includes the source unit itself, whose value must survive the round trip.
        for (Unit to : UnitsOf(unitInfo(Unit(from)).quantity)) {
            const Truth t = truthOf(to);
            const double truth = base / t.scale - t.offset;
            const double got = c.value(to).toDouble();
            // The added 0.0001 covers truths near zero, where the output's four decimals round to
            // 0. For example, an inch shows 0 miles against a truth of about 0.0000158.
            QVERIFY2(std::fabs(got - truth) <= 0.01 * std::fabs(truth) + 0.0001,
                     qPrintable(QStringLiteral("%1 is %2, not about %3")
                                    .arg(unitInfo(to).box, c.text(to))
                                    .arg(truth)));
        }
    }

    void copiedText() {
        UnitConverter c(QLocale::c());
        QVERIFY(c.convert(Unit::Smile, QStringLiteral("1")));
        QVERIFY(c.convert(Unit::Centig, QStringLiteral("100")));
        // Area lines come in the converter's unit order, with \r\n endings. The area heading says
        // "all have the same value" where the temperature heading omits "all".
        QCOMPARE(c.copyText(Quantity::Area),
                 QStringLiteral("Conversion for area...\r\n\r\n"
                                "The following areas, all have the same value:\r\n\r\n"
                                "25900000000 sq cm\r\n2590000 sq m\r\n259 ha\r\n2.59 sqkm\r\n"
                                "4014489600 sq in\r\n27878400 sq ft\r\n640 acres\r\n1 sq mi"));
        QCOMPARE(c.copyText(Quantity::Temperature),
                 QString::fromUtf8("Conversion for temperature...\r\n\r\n"
                                   "The following temperatures, have the same value:\r\n\r\n"
                                   "100 °c\r\n212 °f"));
        // Untouched quantities copy their zeros.
        QVERIFY(c.copyText(Quantity::Time).endsWith(QStringLiteral("\r\n0 months\r\n0 years")));
    }
};

QTEST_MAIN(tst_Conversions)
#include "tst_conversions.moc"
