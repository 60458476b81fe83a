#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace tolvane {

// A number with exactly four decimals: a signed 64-bit count of ten-thousandths, so from
// -922,337,203,685,477.5808 to 922,337,203,685,477.5807. Every operation that would leave the
// range gives nullopt instead of a wrong value.
class FixedPoint {
public:
    constexpr FixedPoint() = default;
    static constexpr FixedPoint fromCount(qint64 count) { return FixedPoint(count); }
    constexpr qint64 count() const { return count_; }

    // A plain decimal number in the locale's notation (blanks around it, an optional sign, the
    // locale's decimal separator), read exactly and rounded to four decimals, ties to even.
    // nullopt for anything else, the empty text included, and for a number out of range.
    static std::optional<FixedPoint> fromText(const QString& text,
                                              const QLocale& locale = QLocale());
    // At most four decimals without trailing zeros or group separators; zero is "0".
    QString toText(const QLocale& locale = QLocale()) const;

    // Exact steps on the count.
    std::optional<FixedPoint> times(qint64 n) const;
    std::optional<FixedPoint> minus(qint64 n) const;

    // The double nearest to the value.
    double toDouble() const;
    // The value nearest to d (ties to even), when d is finite and in range.
    static std::optional<FixedPoint> fromDouble(double d);

    friend constexpr bool operator==(FixedPoint, FixedPoint) = default;

private:
    constexpr explicit FixedPoint(qint64 count) : count_(count) {}
    qint64 count_ = 0;
};

}  // namespace tolvane
