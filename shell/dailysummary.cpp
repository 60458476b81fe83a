#include "shell/dailysummary.h"

#include "core/numbers.h"

namespace tolvane {

DayTotals QueryDayTotals(Database& db, const QDate& day) {
    const QString d = dateToStored(day);
    const auto row = db.firstRow(
        QStringLiteral("SELECT Count(VoucherID) AS a, Sum(FirstCharges) AS b, Sum(SecondCharges) AS c "
                       "FROM Voucher WHERE TransactionType = 'Weight Slip' AND "
                       "((FromDate BETWEEN ? AND ?) OR (ToDate BETWEEN ? AND ?))"),
        {d, d, d, d});
    DayTotals t;
    if (!row) return t;
    t.slips = row->value(QStringLiteral("a")).toLongLong();
    t.firstCharges = row->value(QStringLiteral("b")).toDouble();   // Null sums give 0
    t.secondCharges = row->value(QStringLiteral("c")).toDouble();
    return t;
}

QString SummaryMessage(const DayTotals& t) {
    return QStringLiteral("No. of Slips= ") + QString::number(t.slips) +
           QStringLiteral(" Total First Charges = ") + NumberForm(t.firstCharges) +
           QStringLiteral(" Total second charge = ") + NumberForm(t.secondCharges) +
           QStringLiteral(" NET TOTAL = ") + NumberForm(t.firstCharges + t.secondCharges);
}

QUrl SummaryAddress(const QString& part1, const QString& mobile, const QString& part2,
                    const QString& message, const QString& part3) {
    const QString text = part1 + QString::fromLatin1(QUrl::toPercentEncoding(mobile)) + part2 +
                         QString::fromLatin1(QUrl::toPercentEncoding(message)) + part3;
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

QDateTime NextSummaryTime(const QDateTime& now, const QTime& at) {
    QDateTime due(now.date(), at);
    if (due <= now) due = QDateTime(now.date().addDays(1), at);
    return due;
}

}  // namespace tolvane
