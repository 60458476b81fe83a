#include "shell/dailysummary.h"

#include "core/clock.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/runtimeerror.h"
#include "shell/shellstore.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace tolvane {

DayTotals QueryDayTotals(Database& db, const QDate& day) {
    // Each slip's charges as money, in cents as its slip printed them and the statement totals
    // them; the sums are of those, not of the stored values. A charge that is no money (or no
    // number) counts as nothing, as in the statement.
    const QString d = dateToStored(day);
    DayTotals t;
    const auto cents = [](const QVariant& charge) -> qint64 {
        bool number = false;
        const double v = charge.toDouble(&number);
        return number ? Cents(v).value_or(0) : 0;
    };
    db.forEach(QStringLiteral("SELECT VoucherID, FirstCharges, SecondCharges FROM Voucher "
                              "WHERE TransactionType = 'Weight Slip' AND "
                              "((FromDate BETWEEN ? AND ?) OR (ToDate BETWEEN ? AND ?))"),
               {d, d, d, d}, [&](const Row& row) {
                   if (!isNull(row.at(0))) ++t.slips;
                   if (__builtin_add_overflow(t.firstCents, cents(row.at(1)), &t.firstCents) ||
                       __builtin_add_overflow(t.secondCents, cents(row.at(2)), &t.secondCents))
                       throw RuntimeError(6, QStringLiteral("Overflow"),
                                          QStringLiteral("SendDailySummary"));
                   return true;
               });
    return t;
}

namespace {

// The general number form with the decimal separator of the regional settings.
QString regionalNumber(double value) {
    return NumberForm(value).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The address as typed, with only the characters an address cannot carry percent-encoded:
// everything but the unreserved and reserved characters, and a % that starts no escape. A # is
// encoded too: it would begin a fragment, which is never sent, and the mobile number and the
// message after it would be lost.
QByteArray encodeUncarried(const QString& text) {
    static const QByteArray carried = QByteArrayLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?[]@!$&'()*+,;=");
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        const bool escape =
            c == '%' && i + 2 < utf8.size() && isHex(utf8.at(i + 1)) && isHex(utf8.at(i + 2));
        if (escape || carried.contains(c))
            out += c;
        else
            out += '%' + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

}  // namespace

QString SummaryMessage(const DayTotals& t) {
    return QStringLiteral("No. of Slips= ") + QString::number(t.slips) +
           QStringLiteral(" Total First Charges = ") + regionalNumber(CentsAmount(t.firstCents)) +
           QStringLiteral(" Total second charge = ") + regionalNumber(CentsAmount(t.secondCents)) +
           QStringLiteral(" NET TOTAL = ") +
           regionalNumber(CentsAmount(t.firstCents + t.secondCents));
}

QUrl SummaryAddress(const QString& part1, const QString& mobile, const QString& part2,
                    const QString& message, const QString& part3) {
    // The number and the message are values: encoded whole, a + or & in them stays what it is.
    const QString text = part1 + QString::fromLatin1(QUrl::toPercentEncoding(mobile)) + part2 +
                         QString::fromLatin1(QUrl::toPercentEncoding(message)) + part3;
    const QUrl url = QUrl::fromEncoded(encodeUncarried(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        // Not shown: gateway addresses often carry an account's key.
        throw RuntimeError(5,
                           QStringLiteral("The SMS gateway address is no web address (http:// or "
                                          "https:// and a host name); the daily summary was not "
                                          "sent. Check the gateway address in the settings."),
                           QStringLiteral("SendDailySummary"));
    return url;
}

QDateTime NextSummaryTime(const QDateTime& now, const QTime& at) {
    QDateTime due(now.date(), at);
    if (due <= now) due = QDateTime(now.date().addDays(1), at);
    return due;
}

namespace {
int requestTimeoutMs = 30000;
}

DailySummary::DailySummary(std::function<Database&()> db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {}

void DailySummary::setRequestTimeout(int ms) {
    requestTimeoutMs = ms;
}

void DailySummary::arm(const QTime& at) {
    armed_ = true;
    at_ = at;
    // A start after the time waits for tomorrow.
    lastTick_ = clock().now();
}

void DailySummary::disarm() {
    armed_ = false;
}

QDateTime DailySummary::nextDue() const {
    if (!armed_ || !at_.isValid()) return {};
    return NextSummaryTime(lastTick_, at_);
}

std::optional<QDate> DailySummary::due() {
    if (!armed_) return std::nullopt;
    const QDateTime now = clock().now();
    try {
        at_ = shellstore::SummaryTime(db_());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const QDateTime last = std::exchange(lastTick_, now);
    if (!at_.isValid()) return std::nullopt;
    // The last moment at that time of day; due when the clock passed it since the last tick,
    // also after a long pause (a machine asleep overnight).
    QDateTime passed(now.date(), at_);
    if (passed > now) passed = passed.addDays(-1);
    if (passed <= last) return std::nullopt;
    return passed.date();
}

void DailySummary::send(const QDate& day) {
    Database& db = db_();
    QUrl address;
    {
        // Taken by one desk: the record of the day's summary and the settings it is sent with
        // are read and written in one write transaction.
        Transaction tx(db);
        if (shellstore::SummarySentDay(db) == day) return;
        const auto options = FindOptions(db);
        if (!options) return;
        const QString mobile = options->smsMobile.value_or(QString());
        if (mobile.isEmpty()) return;
        const QString message = SummaryMessage(QueryDayTotals(db, day));
        const QString part1 = options->smsGateway.value_or(QString());
        if (part1.isEmpty()) return;
        address = SummaryAddress(part1, mobile, options->smsPart2, message, options->smsPart3);
        shellstore::RecordSummarySent(db, day);
        tx.commit();
    }
    QPointer<DailySummary> self(this);
    request(address, [self](const QString& reply) {
        if (self) emit self->sent(QStringLiteral("\rConfirmation = ") + reply);
    });
}

void DailySummary::request(const QUrl& url, std::function<void(const QString&)> done) {
    // Only web addresses are requested; anything else fails like an unreachable gateway.
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        done(QStringLiteral("ERROR"));
        return;
    }
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            done(QStringLiteral("ERROR"));  // no answer: refused, timed out, bad address
            return;
        }
        if (status.toInt() == 404) {
            done(QStringLiteral("404 Error"));
            return;
        }
        done(QString::fromUtf8(reply->readAll()));
    });
}

}  // namespace tolvane
