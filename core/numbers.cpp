#include "core/numbers.h"

#include "core/runtimeerror.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tolvane {

namespace {
[[noreturn]] void overflow() { throw RuntimeError(6, QStringLiteral("Overflow")); }
}  // namespace

double Val(const QString& text) {
    std::string s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) continue;
        s.push_back(c.unicode() < 128 ? char(c.unicode()) : '\x7f');
    }
    std::string num;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num.push_back(s[i++]);
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            num.push_back(s[i]);
            digits = true;
        } else if (s[i] == '.' && !point) {
            num.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
        const size_t first = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp.push_back(s[j++]);
        if (j > first) num += exp;
    }
    double value = 0.0;
    const char* begin = num.data();
    if (*begin == '+') ++begin;
    const auto res = std::from_chars(begin, num.data() + num.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large cannot be held.
        if (num.find("e-") != std::string::npos) return 0.0;
        overflow();
    }
    return value;
}

QString NumberForm(double value) {
    if (!std::isfinite(value)) overflow();
    if (value == 0.0) return QStringLiteral("0");
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);  // 15 significant digits, correctly rounded
    const std::string s(buf);
    const bool negative = s[0] == '-';
    const size_t start = negative ? 1 : 0;
    const size_t e = s.find('e');
    std::string digits;
    for (size_t k = start; k < e; ++k)
        if (s[k] != '.') digits.push_back(s[k]);
    const int exponent = std::stoi(s.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char ex[8];
        std::snprintf(ex, sizeof ex, "E+%02d", exponent);
        out += ex;
    } else if (exponent >= 0) {
        const size_t whole = size_t(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else {
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    return QString::fromStdString(out);
}

namespace {
// |value| * 10^decimals rounded half away from zero on the value's 15 significant digits, with
// the value's sign; none when the value is not finite or so large that the 15 digits end more
// than three places before the last decimal asked for.
std::optional<qint64> scaledDecimal(double value, int decimals) {
    if (!std::isfinite(value)) return std::nullopt;
    // The value's 15 significant digits as a whole number: |value| * 10^decimals equals
    // digits * 10^shift.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    qint64 digits = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits = digits * 10 + (*p - '0');
    const int shift = std::atoi(p + 1) - 14 + decimals;
    if (shift > 3) return std::nullopt;
    // From here on every digit kept is one of the 15 and nothing is rounded but the last.
    qint64 scaled = 0;
    if (shift >= 0) {
        scaled = digits;
        for (int i = 0; i < shift; ++i) scaled *= 10;
    } else if (shift >= -15) {
        qint64 p10 = 1;
        for (int i = 0; i < -shift; ++i) p10 *= 10;
        scaled = digits / p10 + ((digits % p10) * 2 >= p10 ? 1 : 0);
    }
    return value < 0 ? -scaled : scaled;
}

// A scaled whole number with `decimals` digits after the point.
QString scaledText(qint64 scaled, int decimals) {
    qint64 unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    const qint64 magnitude = scaled < 0 ? -scaled : scaled;
    QString out = scaled < 0 ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / unit);
    if (decimals > 0)
        out += QLatin1Char('.') +
               QString::number(magnitude % unit).rightJustified(decimals, QLatin1Char('0'));
    return out;
}
}  // namespace

QString FixedDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return QString();
    decimals = std::clamp(decimals, 0, 6);
    const std::optional<qint64> scaled = scaledDecimal(value, decimals);
    // Beyond that every digit shown is one of the 15 and nothing is rounded.
    if (!scaled) return QString::number(value, 'f', decimals);
    return scaledText(*scaled, decimals);
}

QString TwoDecimals(double value) {
    return FixedDecimals(value, 2);
}

std::optional<qint64> Cents(double amount) {
    return scaledDecimal(amount, 2);
}

double CentsAmount(qint64 cents) {
    return double(cents) / 100.0;
}

QString CentsText(qint64 cents) {
    return scaledText(cents, 2);
}

bool FitsDigits(double value, int whole, int decimals) {
    // Judged on the written form, so a value just below a power of ten that rounds up to it
    // counts as the longer number it is shown and read back as.
    if (!std::isfinite(value)) return false;
    const QString s = NumberForm(value);
    if (s.contains(QLatin1Char('E'))) return false;
    const qsizetype start = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const qsizetype before = (point < 0 ? s.size() : point) - start;
    const qsizetype after = point < 0 ? 0 : s.size() - point - 1;
    return before <= whole && after <= decimals;
}

qint64 RoundHalfEven(double value) {
    const double r = std::nearbyint(value);  // the default rounding mode rounds halves to even
    if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0) overflow();
    return qint64(r);
}

std::optional<qint64> Thousandths(double value) {
    if (!FitsDigits(value, 12, 3)) return std::nullopt;
    // Below 10^15 thousandths the product is within a fraction of the whole count it stands for.
    return std::llround(value * 1000.0);
}

}  // namespace tolvane
