#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tolvane {

// The numeric value of a box's text: blanks, tabs and line feeds are ignored, then the leading
// number is read (sign, digits with one point, exponent E or D). The point is always the decimal
// separator. No number gives 0.
double Val(const QString& text);

// A number as the weigh-slip boxes show it: 15 significant digits, no trailing zeros, the point
// as separator, exponent form from 1E+15 on.
QString NumberForm(double value);

// A number with `decimals` digits after the point (0 to 6), rounded half away from zero on the
// value's 15 significant digits, so that an amount shows as it was typed: 2.675 gives 2.68,
// where its binary value would give 2.67. Empty for a value that is not finite. Every amount
// that is shown or printed with a fixed number of decimals goes through here.
QString FixedDecimals(double value, int decimals);
// A number with two decimals, as the statement's weight totals show it: FixedDecimals(value, 2).
QString TwoDecimals(double value);

// Money. A charge is a whole number of cents: the amount rounded half away from zero on its 15
// significant digits, as FixedDecimals rounds (2.675 is 268 cents, 1.005 is 101). Every charge
// that is shown, printed, exported, totalled or sent is this amount, and a total is the sum of
// the cents, so it equals the sum of the amounts on the slips. None for an amount that is not
// finite or of 10^16 or more, where the 15 digits reach no cents.
std::optional<qint64> Cents(double amount);
// Cents as a number field or a cell holds them: the double nearest to the amount (268 gives 2.68).
double CentsAmount(qint64 cents);
// Cents as money is written, with two decimals and the point: "2.68", "-0.05", "1000000.01".
QString CentsText(qint64 cents);

// Whether the value, in its number form, has at most `whole` digits before the point and
// `decimals` after it.
bool FitsDigits(double value, int whole, int decimals);

// The nearest whole number, halves to the even neighbour; "Overflow" when out of range.
qint64 RoundHalfEven(double value);

// The value as a whole number of thousandths, for arithmetic without binary rounding: when its
// number form has at most 12 digits before the point and 3 after it; none otherwise.
std::optional<qint64> Thousandths(double value);

}  // namespace tolvane
