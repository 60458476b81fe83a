#pragma once

#include "utilities/fixedpoint.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <array>

namespace tolvane {

// The six quantities, in the order of the converter's tabs.
enum class Quantity { Distance, Temperature, Time, Mass, Volume, Area };

// The units, in the order their values are kept, quantity by quantity.
// clang-format off
enum class Unit {
    Inch, Feet, Yard, Mile, Milli, Centi, Metre, Kilo,
    Centig, Faren,
    Secs, Mins, Hours, Days, Months, Years,
    Gram, Kilos, Tonne, Ounce, Pound, Stone, Ton,
    Millil, Letre, Pint, Quart, Gallon,
    Scenti, SMetre, SKilo, SHectare, SInch, Sfeet, Smile, Sacre
};
// clang-format on
constexpr int kUnitCount = int(Unit::Sacre) + 1;

struct UnitInfo {
    Unit unit;
    Quantity quantity;
    const char* box;    // the name of the unit's box
    QString caption;    // the label beside the box
    QString copyText;   // follows the value in the copied text
    QString word;       // names the box in the help text
    QString resetText;  // what the box shows when a conversion of its quantity fails
};

struct QuantityInfo {
    Quantity quantity;
    QString tabCaption;
    QString heading;    // first line of the copied text
    QString sameValue;  // second line
};

// Every unit, quantity by quantity in the order the tabs list them.
const QList<UnitInfo>& Units();
const UnitInfo& unitInfo(Unit unit);
QList<Unit> UnitsOf(Quantity quantity);
const QList<QuantityInfo>& Quantities();

// The converter's values, one per unit, all 0 at first. A conversion reads a number for one
// unit and computes every other unit of its quantity from it, with the rounded factors of the
// factor table; the other quantities keep their values.
class UnitConverter {
public:
    explicit UnitConverter(const QLocale& locale = QLocale()) : locale_(locale) {}

    // Reads text as the value of from and computes the other units of its quantity, storing
    // each result as it is computed. False when the text is not a number or a step leaves the
    // range: the values stored before that step keep their new values, the rest their old.
    bool convert(Unit from, const QString& text);

    FixedPoint value(Unit unit) const { return values_[size_t(unit)]; }
    QString text(Unit unit) const { return value(unit).toText(locale_); }
    // The quantity's values as plain text: two heading lines, then one line per unit.
    QString copyText(Quantity quantity) const;

    // The values of the converter window, kept for the whole run of the program.
    static UnitConverter& program();

private:
    std::array<FixedPoint, kUnitCount> values_{};
    QLocale locale_;
};

}  // namespace tolvane
