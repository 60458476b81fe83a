#pragma once

#include "core/database.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

namespace tolvane {

// The day's weigh slips as the daily message counts them: slips first or second weighed today.
struct DayTotals {
    qint64 slips = 0;
    double firstCharges = 0;
    double secondCharges = 0;
};
DayTotals QueryDayTotals(Database& db, const QDate& day);

// "No. of Slips= n Total First Charges = b Total second charge = c NET TOTAL = t", the amounts
// with the decimal separator of the regional settings.
QString SummaryMessage(const DayTotals& totals);

// The gateway address: the three configured parts as typed, the mobile number and the message
// percent-encoded as values between them; of the parts, only what an address cannot carry
// (blanks, | { } and the like, a % that starts no escape) and # are percent-encoded, so all of
// the address is sent. An address that is not an http or https address is a run-time error.
QUrl SummaryAddress(const QString& part1, const QString& mobile, const QString& part2,
                    const QString& message, const QString& part3);

// When the summary is next due: today at the set time if that is still ahead, else tomorrow.
QDateTime NextSummaryTime(const QDateTime& now, const QTime& at);

}  // namespace tolvane
