#include "utilities/fixedpoint.h"

#include <cmath>

namespace tolvane {

namespace {

constexpr qint64 kScale = 10000;
using u128 = unsigned __int128;

// Whether the text at i starts with one of the signs, which is then stepped over.
bool takeSign(const QString& t, qsizetype& i, QChar ascii, const QString& localeSign) {
    if (t.at(i) == ascii) {
        ++i;
        return true;
    }
    if (!localeSign.isEmpty() && QStringView(t).mid(i).startsWith(localeSign)) {
        i += localeSign.size();
        return true;
    }
    return false;
}

quint64 magnitude(qint64 v) {
    return v < 0 ? quint64(0) - quint64(v) : quint64(v);
}

// Half to even, whatever rounding mode the floating-point unit is in.
double roundHalfEven(double p) {
    const double r = std::round(p);
    if (std::fabs(r - p) == 0.5) return 2.0 * std::round(p / 2.0);
    return r;
}

}  // namespace

std::optional<FixedPoint> FixedPoint::fromText(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (takeSign(t, i, QLatin1Char('-'), locale.negativeSign()))
        negative = true;
    else
        takeSign(t, i, QLatin1Char('+'), locale.positiveSign());

    // Whole part, the first four decimals, the fifth and whether anything non-zero follows it.
    u128 whole = 0;
    bool tooLarge = false;
    qint64 decimals = 0;
    int fifth = 0;
    bool beyondFifth = false;
    int digits = 0;
    int decimalCount = 0;
    bool inDecimals = false;
    const QString point = locale.decimalPoint();
    while (i < t.size()) {
        if (!inDecimals && QStringView(t).mid(i).startsWith(point)) {
            inDecimals = true;
            i += point.size();
            continue;
        }
        const QChar c = t.at(i);
        if (!c.isDigit()) return std::nullopt;
        const int d = c.digitValue();
        ++digits;
        ++i;
        if (!inDecimals) {
            // Past 2^64 the number is out of range whatever follows; the rest is still checked.
            if (whole > u128(1) << 64)
                tooLarge = true;
            else
                whole = whole * 10 + u128(d);
        } else if (decimalCount < 4) {
            decimals = decimals * 10 + d;
            ++decimalCount;
        } else if (decimalCount == 4) {
            fifth = d;
            ++decimalCount;
        } else if (d != 0) {
            beyondFifth = true;
        }
    }
    if (digits == 0 || tooLarge) return std::nullopt;
    for (; decimalCount < 4; ++decimalCount) decimals *= 10;

    u128 count = whole * u128(kScale) + u128(decimals);
    if (fifth > 5 || (fifth == 5 && (beyondFifth || count % 2 == 1))) ++count;
    const u128 limit = negative ? u128(1) << 63 : (u128(1) << 63) - 1;
    if (count > limit) return std::nullopt;
    return FixedPoint(negative ? qint64(quint64(0) - quint64(count)) : qint64(count));
}

QString FixedPoint::toText(const QLocale& locale) const {
    const quint64 m = magnitude(count_);
    QString s = QString::number(m / kScale);
    if (const quint64 decimals = m % kScale) {
        QString d = QStringLiteral("%1").arg(decimals, 4, 10, QLatin1Char('0'));
        while (d.endsWith(QLatin1Char('0'))) d.chop(1);
        s += locale.decimalPoint() + d;
    }
    if (count_ < 0) s.prepend(QLatin1Char('-'));
    return s;
}

std::optional<FixedPoint> FixedPoint::times(qint64 n) const {
    qint64 r;
    if (__builtin_mul_overflow(count_, n, &r)) return std::nullopt;
    return FixedPoint(r);
}

std::optional<FixedPoint> FixedPoint::minus(qint64 n) const {
    qint64 scaled, r;
    if (__builtin_mul_overflow(n, kScale, &scaled) || __builtin_sub_overflow(count_, scaled, &r))
        return std::nullopt;
    return FixedPoint(r);
}

double FixedPoint::toDouble() const {
    // Counts beyond 2^53 are not exact as doubles, so the quotient is rounded only once: it is
    // formed as a 53-bit integer q = n * 2^s / 10000 and the remainder decides the last bit.
    const quint64 n = magnitude(count_);
    if (n == 0) return 0.0;
    int s = 66 - (64 - __builtin_clzll(n));
    u128 q = (u128(n) << s) / kScale;
    while (q >= u128(1) << 53) q = (u128(n) << --s) / kScale;
    while (q < u128(1) << 52) q = (u128(n) << ++s) / kScale;
    const u128 twiceRest = 2 * ((u128(n) << s) % kScale);
    if (twiceRest > u128(kScale) || (twiceRest == u128(kScale) && q % 2 == 1)) ++q;
    const double magnitude = std::ldexp(double(quint64(q)), -s);
    return count_ < 0 ? -magnitude : magnitude;
}

std::optional<FixedPoint> FixedPoint::fromDouble(double d) {
    const double p = roundHalfEven(d * double(kScale));
    // Also false for NaN and the infinities.
    if (!(p >= -0x1p63 && p < 0x1p63)) return std::nullopt;
    return FixedPoint(qint64(p));
}

}  // namespace tolvane
