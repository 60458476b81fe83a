/*
 * Converts a number typed in one unit into every other unit of the same quantity.
 * UnitConverter::convert parses the text with its locale, finds the source unit's Routine in a
 * static factor table and runs each Result's Step chain through apply. It stores the source value
 * and every result in values_, indexed by unit. Units and Quantities hold the per-unit and
 * per-quantity texts, and copyText joins them with the stored values into one plain-text block.
 * UnitConverter::program gives one converter shared by the whole program.
 */
#include "utilities/conversions.h"

#include <cmath>
#include <vector>

namespace tolvane {

namespace {

// One step of a result's chain. Exact steps act on the fixed-point value and come first; the
// double steps that follow act on its nearest double, and the last double is rounded back.
struct Step {
    // ExactTimes and ExactMinus work on the fixed-point value with whole; Times, Over and Plus
    // work on a double with factor.
    enum Kind { ExactTimes, ExactMinus, Times, Over, Plus } kind;
    // The integer operand of an exact step.
    qint64 whole = 0;
    // The double operand of Times, Over and Plus; Over divides by it.
    double factor = 0;
};
// Builders for table rows. The exact builders fill whole and the others fill factor, leaving the
// unused member 0.
Step exactTimes(qint64 n) {
    return {Step::ExactTimes, n, 0};
}
Step exactMinus(qint64 n) {
    return {Step::ExactMinus, n, 0};
}
Step times(double f) {
    return {Step::Times, 0, f};
}
Step over(double f) {
    return {Step::Over, 0, f};
}
Step plus(double f) {
    return {Step::Plus, 0, f};
}

// One target unit and the chain that turns the source value into it.
struct Result {
    Unit unit;
    std::vector<Step> steps;
};

// All conversions out of one unit. A failing result stops convert, and the results before it are
// already stored.
struct Routine {
    Unit from;
    std::vector<Result> results;  // in the order they are computed and stored
};

// The factor table: how each unit's number becomes the other units of its quantity. The
// factors are the converter's own rounded ones, which differ slightly between directions.
const std::vector<Routine>& Routines() {
    using enum Unit;
    // Built once on first use. Mile to Feet with 2 runs 2 × 1760 = 3520, then × 3 = 10560, all
    // exact. Fahrenheit to centigrade subtracts 32 exactly first: 212 gives 180, then × 5/9 gives
    // about 100. Months to days: 1 gives 365 exactly, then over 12 about 30.42. Round trips need
    // not return the start: 1 kilogram gives 2.205 pounds, and 2.205 × 0.454 gives 1.00107
    // kilograms back.
    static const std::vector<Routine> table = {
        // Distance
        {Milli,
         {{Inch, {over(25.4)}},
          {Feet, {over(10), over(30.48)}},
          {Yard, {over(1000), over(0.9144)}},
          {Mile, {over(1000000), over(1.609)}},
          {Centi, {over(10)}},
          {Metre, {over(1000)}},
          {Kilo, {over(1000000)}}}},
        {Centi,
         {{Inch, {exactTimes(10), over(25.4)}},
          {Feet, {over(30.48)}},
          {Yard, {over(100), over(0.9144)}},
          {Mile, {over(100000), over(1.609)}},
          {Milli, {exactTimes(10)}},
          {Metre, {over(100)}},
          {Kilo, {over(100000)}}}},
        {Metre,
         {{Inch, {exactTimes(1000), over(25.4)}},
          {Feet, {exactTimes(100), over(30.48)}},
          {Yard, {over(0.9144)}},
          {Mile, {over(1000), over(1.609)}},
          {Milli, {exactTimes(1000)}},
          {Centi, {exactTimes(100)}},
          {Kilo, {over(1000)}}}},
        {Kilo,
         {{Inch, {exactTimes(1000000), over(25.4)}},
          {Feet, {exactTimes(100000), over(30.48)}},
          {Yard, {exactTimes(1000), over(0.9144)}},
          {Mile, {over(1.609)}},
          {Milli, {exactTimes(1000000)}},
          {Centi, {exactTimes(100000)}},
          {Metre, {exactTimes(1000)}}}},
        {Inch,
         {{Feet, {over(12)}},
          {Yard, {over(12), over(3)}},
          {Mile, {over(12), over(3), over(1760)}},
          {Milli, {times(25.4)}},
          {Centi, {times(25.4), over(10)}},
          {Metre, {times(25.4), over(1000)}},
          {Kilo, {times(25.4), over(1000000)}}}},
        {Feet,
         {{Inch, {exactTimes(12)}},
          {Yard, {over(3)}},
          {Mile, {over(3), over(1760)}},
          {Milli, {times(30.48), times(10)}},
          {Centi, {times(30.48)}},
          {Metre, {times(30.48), over(100)}},
          {Kilo, {times(30.48), over(100000)}}}},
        {Yard,
         {{Inch, {exactTimes(12), exactTimes(3)}},
          {Feet, {exactTimes(3)}},
          {Mile, {over(1760)}},
          {Milli, {times(0.9144), times(1000)}},
          {Centi, {times(0.9144), times(100)}},
          {Metre, {times(0.9144)}},
          {Kilo, {times(0.9144), over(1000)}}}},
        {Mile,
         {{Inch, {exactTimes(1760), exactTimes(12), exactTimes(3)}},
          {Feet, {exactTimes(1760), exactTimes(3)}},
          {Yard, {exactTimes(1760)}},
          {Milli, {times(1.609), times(1000000)}},
          {Centi, {times(1.609), times(100000)}},
          {Metre, {times(1.609), times(1000)}},
          {Kilo, {times(1.609)}}}},
        // Temperature; 9/5 and 5/9 are formed as doubles first.
        {Centig, {{Faren, {times(9.0 / 5.0), plus(32)}}}},
        {Faren, {{Centig, {exactMinus(32), times(5.0 / 9.0)}}}},
        // Time: a year of 365 days, a month a twelfth of it.
        {Secs,
         {{Mins, {over(60)}},
          {Hours, {over(60), over(60)}},
          {Days, {over(60), over(60), over(24)}},
          {Months, {over(60), over(60), over(24), over(365), times(12)}},
          {Years, {over(60), over(60), over(24), over(365)}}}},
        {Mins,
         {{Secs, {exactTimes(60)}},
          {Hours, {over(60)}},
          {Days, {over(60), over(24)}},
          {Months, {over(60), over(24), over(365), times(12)}},
          {Years, {over(60), over(24), over(365)}}}},
        {Hours,
         {{Secs, {exactTimes(60), exactTimes(60)}},
          {Mins, {exactTimes(60)}},
          {Days, {over(24)}},
          {Months, {over(24), over(365), times(12)}},
          {Years, {over(24), over(365)}}}},
        {Days,
         {{Secs, {exactTimes(24), exactTimes(60), exactTimes(60)}},
          {Mins, {exactTimes(24), exactTimes(60)}},
          {Hours, {exactTimes(24)}},
          {Months, {over(365), times(12)}},
          {Years, {over(365)}}}},
        {Months,
         {{Secs, {exactTimes(365), over(12), times(24), times(60), times(60)}},
          {Mins, {exactTimes(365), over(12), times(24), times(60)}},
          {Hours, {exactTimes(365), over(12), times(24)}},
          {Days, {exactTimes(365), over(12)}},
          {Years, {over(12)}}}},
        {Years,
         {{Secs, {exactTimes(365), exactTimes(24), exactTimes(60), exactTimes(60)}},
          {Mins, {exactTimes(365), exactTimes(24), exactTimes(60)}},
          {Hours, {exactTimes(365), exactTimes(24)}},
          {Days, {exactTimes(365)}},
          {Months, {exactTimes(12)}}}},
        // Mass: the ton is the long ton of 2,240 pounds.
        {Gram,
         {{Kilos, {over(1000)}},
          {Tonne, {over(1000), over(1000)}},
          {Ounce, {times(0.035)}},
          {Pound, {times(0.035), over(16)}},
          {Stone, {times(0.035), over(16), over(14)}},
          {Ton, {times(0.035), over(16), over(14), over(160)}}}},
        {Kilos,
         {{Gram, {exactTimes(1000)}},
          {Tonne, {over(1000)}},
          {Ounce, {exactTimes(1000), times(0.035)}},
          {Pound, {times(2.205)}},
          {Stone, {times(2.205), over(14)}},
          {Ton, {over(1000), times(0.984)}}}},
        {Tonne,
         {{Ounce, {exactTimes(1000), exactTimes(1000), times(0.035)}},
          {Pound, {exactTimes(1000), times(2.205)}},
          {Stone, {exactTimes(1000), times(2.205), over(14)}},
          {Ton, {times(0.984)}},
          {Gram, {exactTimes(1000), exactTimes(1000)}},
          {Kilos, {exactTimes(1000)}}}},
        {Ounce,
         {{Pound, {over(16)}},
          {Stone, {over(16), over(14)}},
          {Ton, {over(16), over(14), over(160)}},
          {Gram, {times(28.349)}},
          {Kilos, {times(28.349), over(1000)}},
          {Tonne, {times(28.349), over(1000), over(1000)}}}},
        {Pound,
         {{Ounce, {exactTimes(16)}},
          {Stone, {over(14)}},
          {Ton, {over(14), over(160)}},
          {Gram, {times(0.454), times(1000)}},
          {Kilos, {times(0.454)}},
          {Tonne, {times(0.454), over(1000)}}}},
        {Stone,
         {{Ounce, {exactTimes(14), exactTimes(16)}},
          {Pound, {exactTimes(14)}},
          {Ton, {over(160)}},
          {Gram, {exactTimes(14), exactTimes(16), times(28.349)}},
          {Kilos, {exactTimes(14), times(0.454)}},
          {Tonne, {over(160), times(1.016)}}}},
        {Ton,
         {{Ounce, {exactTimes(160), exactTimes(14), exactTimes(16)}},
          {Pound, {exactTimes(160), exactTimes(14)}},
          {Stone, {exactTimes(160)}},
          {Gram, {times(1.016), times(1000), times(1000)}},
          {Kilos, {times(1.016), times(1000)}},
          {Tonne, {times(1.016)}}}},
        // Volume: imperial pints, quarts and gallons.
        {Millil,
         {{Letre, {over(1000)}},
          {Pint, {over(1000), times(1.76)}},
          {Quart, {over(1000), times(0.88)}},
          {Gallon, {over(1000), times(0.22)}}}},
        {Letre,
         {{Millil, {exactTimes(1000)}},
          {Pint, {times(1.76)}},
          {Quart, {times(0.88)}},
          {Gallon, {times(0.22)}}}},
        {Pint,
         {{Millil, {times(0.568), times(1000)}},
          {Letre, {times(0.568)}},
          {Quart, {over(2)}},
          {Gallon, {over(2), over(4)}}}},
        {Quart,
         {{Millil, {times(1.136), times(1000)}},
          {Letre, {times(1.136)}},
          {Pint, {exactTimes(2)}},
          {Gallon, {over(4)}}}},
        {Gallon,
         {{Millil, {times(4.546), times(1000)}},
          {Letre, {times(4.546)}},
          {Pint, {exactTimes(4), exactTimes(2)}},
          {Quart, {exactTimes(4)}}}},
        // Area
        {Scenti,
         {{SMetre, {over(10000)}},
          {SHectare, {over(100000000)}},
          {SKilo, {over(10000000000)}},
          {SInch, {times(0.155)}},
          {Sfeet, {over(10000), times(1.196), times(9)}},
          {Sacre, {over(100000000), times(2.471)}},
          {Smile, {over(10000000000), times(0.386)}}}},
        {SMetre,
         {{Scenti, {exactTimes(10000)}},
          {SHectare, {over(10000)}},
          {SKilo, {over(1000000)}},
          {SInch, {exactTimes(10000), times(0.155)}},
          {Sfeet, {times(1.196), times(9)}},
          {Smile, {over(1000000), times(0.386)}},
          {Sacre, {over(10000), times(2.471)}}}},
        {SHectare,
         {{Scenti, {exactTimes(100000000)}},
          {SMetre, {exactTimes(10000)}},
          {SKilo, {over(100)}},
          {SInch, {exactTimes(100000000), times(0.155)}},
          {Sfeet, {exactTimes(10000), times(1.196), times(9)}},
          {Smile, {over(100), times(0.386)}},
          {Sacre, {times(2.471)}}}},
        {SKilo,
         {{Scenti, {times(10000000000)}},
          {SMetre, {exactTimes(1000000)}},
          {SHectare, {exactTimes(100)}},
          {SInch, {times(10000000000), times(0.155)}},
          {Sfeet, {exactTimes(1000000), times(1.196), times(9)}},
          {Smile, {times(0.386)}},
          {Sacre, {exactTimes(100), times(2.471)}}}},
        {SInch,
         {{Scenti, {times(6.452)}},
          {SMetre, {times(6.452), over(10000)}},
          {SHectare, {times(6.452), over(100000000)}},
          {SKilo, {times(6.452), over(10000000000)}},
          {Sfeet, {over(144)}},
          {Sacre, {over(6272640)}},
          {Smile, {over(6272640), over(640)}}}},
        {Sfeet,
         {{Scenti, {exactTimes(144), times(6.452)}},
          {SMetre, {exactTimes(144), times(6.452), over(10000)}},
          {SHectare, {exactTimes(144), times(6.452), over(100000000)}},
          {SKilo, {exactTimes(144), times(6.452), over(10000000000)}},
          {SInch, {exactTimes(144)}},
          {Sacre, {over(43560)}},
          {Smile, {over(43560), over(640)}}}},
        {Sacre,
         {{Scenti, {exactTimes(6272640), times(6.452)}},
          {SMetre, {exactTimes(6272640), times(6.452), over(10000)}},
          {SHectare, {times(0.405)}},
          {SKilo, {times(0.405), over(100)}},
          {SInch, {exactTimes(6272640)}},
          {Sfeet, {exactTimes(6272640), over(144)}},
          {Smile, {over(640)}}}},
        {Smile,
         {{Scenti, {times(2.59), times(10000000000)}},
          {SMetre, {times(2.59), times(1000000)}},
          {SHectare, {times(2.59), times(100)}},
          {SKilo, {times(2.59)}},
          {SInch, {exactTimes(6272640), exactTimes(640)}},
          {Sfeet, {exactTimes(6272640), exactTimes(640), over(144)}},
          {Sacre, {exactTimes(640)}}}},
    };
    return table;
}

// Linear search by source unit. Every unit listed in Units() has a routine here; any other value
// reaches Q_UNREACHABLE.
const Routine& routineOf(Unit from) {
    for (const Routine& r : Routines())
        if (r.from == from) return r;
    // Marks the end as never reached, so no return is needed after the loop.
    Q_UNREACHABLE();
}

// The chain of one result, applied to v.
std::optional<FixedPoint> apply(FixedPoint v, const std::vector<Step>& steps) {
    std::optional<double> d;  // set from the first double step on
    // Each step either replaces v exactly or updates d. Once d is set, v is no longer read.
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::ExactTimes:
            case Step::ExactMinus: {
                // Exact steps must come before any double step; otherwise the change to v would be
                // lost, because the result is taken from d.
                Q_ASSERT(!d);
                const auto next = s.kind == Step::ExactTimes ? v.times(s.whole) : v.minus(s.whole);
                // A nullopt from FixedPoint::times or minus fails the whole result.
                if (!next) return std::nullopt;
                v = *next;
                // continue skips the finiteness check, which applies only to d.
                continue;
            }
            case Step::Times:
                // The first double step starts from v's nearest double, and later ones continue
                // from d.
                d = d.value_or(v.toDouble()) * s.factor;
                break;
            case Step::Over:
                // No factor in the table is 0.
                d = d.value_or(v.toDouble()) / s.factor;
                break;
            case Step::Plus:
                // Only centigrade to Fahrenheit adds: 100 × 1.8 = 180, plus 32 = 212.
                d = d.value_or(v.toDouble()) + s.factor;
                break;
        }
        // An infinite or NaN double, for instance from a huge value times 10000000000, fails the
        // result instead of being stored.
        if (!std::isfinite(*d)) return std::nullopt;
    }
    // A chain of exact steps only, such as Metre to Milli (3 × 1000 = 3000), returns the
    // fixed-point value with no double rounding. Otherwise the last double is rounded back once.
    return d ? FixedPoint::fromDouble(*d) : v;
}

}  // namespace

// The list order sets the order UnitsOf returns, and so the line order of copyText.
const QList<UnitInfo>& Units() {
    using enum Unit;
    using enum Quantity;
    // Caption, copy and word texts are read as UTF-8 so the degree signs survive. The last
    // argument defaults to "0" and is "32" only for Fahrenheit, the value that matches 0
    // centigrade.
    auto u = [](Unit unit, Quantity q, const char* box, const char* caption, const char* copy,
                const char* word, const char* reset = "0") {
        return UnitInfo{unit,
                        q,
                        box,
                        QString::fromUtf8(caption),
                        QString::fromUtf8(copy),
                        QString::fromUtf8(word),
                        QString::fromLatin1(reset)};
    };
    // Built on the first call and shared by every caller after it.
    static const QList<UnitInfo> units = {
        u(Milli, Distance, "Milli", "Millimetres (mm)", " mm", "millimetres"),
        u(Centi, Distance, "Centi", "Centimetres (cm)", " cm", "centimetres"),
        u(Metre, Distance, "Metre", "Metres (m)", " m", "metres"),
        u(Kilo, Distance, "Kilo", "Kilometres (km)", " km", "kilometres"),
        u(Inch, Distance, "Inch", "Inches (in)", " in", "inches"),
        u(Feet, Distance, "Feet", "Feet (ft)", " ft", "feet"),
        u(Yard, Distance, "Yard", "Yards (yd)", " yd", "yards"),
        u(Mile, Distance, "Mile", "Miles (mi)", " mi", "miles"),
        u(Centig, Temperature, "Centig", "Centigrade (°c)", " °c", "centigrade"),
        u(Faren, Temperature, "Faren", "Fahrenheit (°f)", " °f", "fahrenheit", "32"),
        u(Secs, Time, "Secs", "Seconds (s)", " seconds", "seconds"),
        u(Mins, Time, "Mins", "Minutes (m)", " minutes", "minutes"),
        u(Hours, Time, "Hours", "Hours (h)", " hours", "hours"),
        u(Days, Time, "Days", "Days", " days", "days"),
        u(Months, Time, "Months", "Months", " months", "months"),
        u(Years, Time, "Years", "Years", " years", "years"),
        u(Gram, Mass, "Gram", "Grams (g)", " g", "grams"),
        u(Kilos, Mass, "Kilos", "Kilograms (kg)", " kg", "kilograms"),
        u(Tonne, Mass, "Tonne", "Tonnes (t)", " t", "tonnes"),
        u(Ounce, Mass, "Ounce", "Ounces (oz)", " oz", "ounces"),
        u(Pound, Mass, "Pound", "Pounds (lb)", " lb", "pounds"),
        u(Stone, Mass, "Stone", "Stones (st)", " st", "stones"),
        u(Ton, Mass, "Ton", "Tons (2,240 lb)", " long tons", "tons"),
        u(Millil, Volume, "Millil", "Milliletres (ml)", " ml", "milliletres"),
        u(Letre, Volume, "Letre", "Letres (l)", " l", "letres"),
        u(Pint, Volume, "Pint", "Pints (pt)", " pt", "pints"),
        u(Quart, Volume, "Quart", "Quarts (qt)", " qt", "quarts"),
        u(Gallon, Volume, "Gallon", "Gallons (gal)", " gal", "gallons"),
        u(Scenti, Area, "Scenti", "Sq Centimetres (sq cm)", " sq cm", "sq centimetres"),
        u(SMetre, Area, "SMetre", "Sq Metres (sq m)", " sq m", "sq metres"),
        u(SHectare, Area, "SHectare", "Hectares (ha)", " ha", "hectares"),
        u(SKilo, Area, "SKilo", "Sq Kilometres (sq km)", " sqkm", "sq kilometres"),
        u(SInch, Area, "SInch", "Sq Inches (sq in)", " sq in", "sq inches"),
        u(Sfeet, Area, "Sfeet", "Sq Feet (sq ft)", " sq ft", "sq feet"),
        u(Sacre, Area, "Sacre", "Acres", " acres", "acres"),
        u(Smile, Area, "Smile", "Sq Miles (sq mi)", " sq mi", "sq miles"),
    };
    return units;
}

// Linear lookup; a unit absent from Units() reaches Q_UNREACHABLE.
const UnitInfo& unitInfo(Unit unit) {
    for (const UnitInfo& u : Units())
        if (u.unit == unit) return u;
    Q_UNREACHABLE();
}

// Keeps the order of Units(); for example, Time gives seconds, minutes, hours, days, months,
// years.
QList<Unit> UnitsOf(Quantity quantity) {
    QList<Unit> list;
    for (const UnitInfo& u : Units())
        if (u.quantity == quantity) list << u.unit;
    return list;
}

const QList<QuantityInfo>& Quantities() {
    using enum Quantity;
    // copyText picks an entry with at(int(quantity)), so this list's order has to follow the
    // Quantity values.
    static const QList<QuantityInfo> quantities = {
        {Distance, QStringLiteral("&Distance"), QStringLiteral("Conversion for distance..."),
         QStringLiteral("The following distances, all have the same value:")},
        {Temperature, QStringLiteral("T&emperature"),
         QStringLiteral("Conversion for temperature..."),
         QStringLiteral("The following temperatures, have the same value:")},
        {Time, QStringLiteral("&Time"), QStringLiteral("Conversion for time..."),
         QStringLiteral("The following lengths of time, all have the same value:")},
        {Mass, QStringLiteral("Mass"), QStringLiteral("Conversion for mass..."),
         QStringLiteral("The following masses, all have the same value:")},
        {Volume, QStringLiteral("&Volume"), QStringLiteral("Conversion for volume..."),
         QStringLiteral("The following volumes, all have the same value:")},
        {Area, QStringLiteral("&Area"), QStringLiteral("Conversion for area..."),
         QStringLiteral("The following areas, all have the same value:")},
    };
    return quantities;
}

// Unparsable text returns false and leaves values_ untouched.
bool UnitConverter::convert(Unit from, const QString& text) {
    const std::optional<FixedPoint> v = FixedPoint::fromText(text, locale_);
    if (!v) return false;
    // The source unit keeps exactly the parsed value; only the other units are derived.
    values_[size_t(from)] = *v;
    // Each result is computed from the parsed value itself, never from another result, so one
    // rounded result does not feed the next.
    for (const Result& r : routineOf(from).results) {
        const std::optional<FixedPoint> result = apply(*v, r.steps);
        // A failing result returns false at once. The source and the results stored before it keep
        // their new values, while later units keep their old ones.
        if (!result) return false;
        values_[size_t(r.unit)] = *result;
    }
    return true;
}

// Builds the heading, a blank line, the quantity's same-value sentence and another blank line.
// Then comes one line per unit of the quantity: its stored text followed by the unit's copy
// suffix. Everything is joined with CR LF.
QString UnitConverter::copyText(Quantity quantity) const {
    const QuantityInfo& q = Quantities().at(int(quantity));
    const QString crlf = QStringLiteral("\r\n");
    QStringList lines;
    for (Unit unit : UnitsOf(quantity)) lines << text(unit) + unitInfo(unit).copyText;
    return q.heading + crlf + crlf + q.sameValue + crlf + crlf + lines.join(crlf);
}

UnitConverter& UnitConverter::program() {
    // One converter per process, created on the first call; every caller reads and writes the same
    // values.
    static UnitConverter values;
    return values;
}

}  // namespace tolvane
