#pragma once

#include "core/database.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tolvane {

// The day's weigh slips as the daily message counts them: slips first or second weighed today,
// and the sums of their charges in cents (Cents), as their slips printed them.
struct DayTotals {
    qint64 slips = 0;
    qint64 firstCents = 0;
    qint64 secondCents = 0;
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

// The daily summary as one desk sends it. Armed, it is due once a day when the clock passes the
// time of day stored in the company database, read at every tick, so that a time changed on
// any desk counts from then on. A summary due is sent once per database: the desk whose write
// transaction records the day's summary first sends it, with the gateway and the mobile number
// as stored at that moment; every other desk finds it recorded and sends nothing.
class DailySummary : public QObject {
    Q_OBJECT
public:
    // db gives the connection the desk works on at each moment.
    explicit DailySummary(std::function<Database&()> db, QObject* parent = nullptr);

    // Due from now on, at the time of day at as stored when armed; disarmed, never due.
    void arm(const QTime& at);
    void disarm();
    // When it is next due by the time as last read; invalid when disarmed or none is stored.
    QDateTime nextDue() const;
    // A tick of the clock: reads the stored time, and gives the day whose summary is due when
    // the clock has passed that time since the last tick. A time that cannot be read now is
    // read at the next tick, and a time passed meanwhile still counts.
    std::optional<QDate> due();
    // Sends the summary of day, unless it was sent already or the settings as stored now hold
    // no mobile number or gateway. Errors are raised; nothing is recorded then. The request
    // runs in the background and its reply comes with sent().
    void send(const QDate& day);
    // GETs url in the background; done receives the body, "404 Error" or "ERROR".
    void request(const QUrl& url, std::function<void(const QString&)> done);
    // How long a gateway may take to answer.
    static void setRequestTimeout(int ms);

signals:
    // A summary went out; the text is a carriage return, "Confirmation = " and the reply.
    void sent(const QString& confirmation);

private:
    std::function<Database&()> db_;
    bool armed_ = false;
    QTime at_;            // the time of day as last read
    QDateTime lastTick_;  // until when the clock was compared with it
    QNetworkAccessManager* network_ = nullptr;
};

}  // namespace tolvane
