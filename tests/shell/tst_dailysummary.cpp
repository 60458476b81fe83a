/*
 * Tests the daily SMS summary: the message built from the day's weight slips, the gateway address
 * assembled from the stored parts, when the main window arms its timer and sends, and how two
 * desks on one company database send a single summary. A loopback Gateway answers the requests and
 * records each request line, so tests can check exactly what reached it. Every test runs on the
 * shared fixed clock, which init sets to 17:59:50 on kToday and cleanup detaches along with the
 * main window and the login. Tests move the clock and call Timer1_Timer themselves rather than
 * waiting on the real timer.
 */
#include "admin/optionsstore.h"
#include "core/clock.h"
#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/modvouchermodify.h"
#include "core/settings.h"
#include "shell/dailysummary.h"
#include "shell/mdimain.h"
#include "shell/shellstore.h"
#include "tests/support/testsupport.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace tolvane;

namespace {

// A gateway on the loopback address that records each request line.
class Gateway : public QObject {
public:
    // Ok answers 200 with the body "MESSAGE ACCEPTED", NotFound answers 404, and Silent records
    // the request but never answers, so the client's request timeout decides the outcome.
    enum Mode { Ok, NotFound, Silent };
    // Listening with no port given lets the system pick a free one, which base() reads back; each
    // accepted socket gets its readyRead routed to onData.
    explicit Gateway(Mode mode) : mode_(mode) {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/send?to=").arg(server_.serverPort()); }
    QStringList requests;

private:
    // A request can arrive over several readyRead calls, so bytes gather per socket until the
    // blank line that ends the headers; only the request line, e.g. "GET /send?to=... HTTP/1.1",
    // is recorded.
    void onData(QTcpSocket* s) {
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        requests << QString::fromLatin1(buf.left(buf.indexOf("\r\n")));
        buf.clear();
        // A Silent gateway leaves the connection open with no reply.
        if (mode_ == Silent) return;
        const QByteArray body = mode_ == Ok ? "MESSAGE ACCEPTED" : "no such page";
        // Content-Length and Connection: close let the client treat the body as complete; for 404
        // the tests expect the reply "404 Error", not the body text.
        s->write((mode_ == Ok ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                 QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    Mode mode_;
    QTcpServer server_;
    // Keyed by socket so requests arriving on separate connections never mix their bytes.
    QHash<QTcpSocket*, QByteArray> buffers_;
};

// From and to dates are QVariant so a test can pass a plain QDate, a QDateTime with a time of day,
// or a null value for a missing date.
void addSlip(int id, const QString& type, const QVariant& from, const QVariant& to, double first, double second) {
    dbModule::Company().addRow("Voucher", {{"VoucherID", id}, {"TransactionType", type},
                                           {"FromDate", from}, {"ToDate", to},
                                           {"FirstCharges", first}, {"SecondCharges", second}});
}

// Going by how the address tests pass them, OT11 is the part before the number, OT33 the mobile
// number, OT12 the part between number and message, and OT13 the part after the message; the
// UPDATE has no WHERE, so every Options row changes.
void setGateway(const QVariant& ot11, const QVariant& ot33, const QVariant& ot12, const QVariant& ot13) {
    dbModule::ExecuteSQL("UPDATE Options SET OT11 = ?, OT33 = ?, OT12 = ?, OT13 = ?", {ot11, ot33, ot12, ot13});
}

const QDate kToday(2026, 12, 12);

}  // namespace

// One clock for every test; init attaches it with setClock and resets it, so no test sees another
// test's time.
class tst_DailySummary : public QObject {
    Q_OBJECT

    FixedClock clock_{QDateTime(kToday, QTime(17, 59, 50))};

private slots:
    // 17:59:50 is ten seconds before the 18:00 send time most tests use; the 30 s request timeout
    // is the default here, and gatewayReplies lowers it.
    void init() {
        setClock(&clock_);
        clock_.set(QDateTime(kToday, QTime(17, 59, 50)));
        // The delivered ADMIN, who may also save the settings.
        test::logInAs(1);
        MdiMain::setRequestTimeout(30000);
    }
    // Deleting the main window lets the next test's MdiMain::instance() build a fresh one, which
    // arms from that test's own database.
    void cleanup() {
        if (MdiMain::exists()) delete MdiMain::instance();
        setClock(nullptr);
        modVoucherModify::LogOut();
    }

    // The fixture number picks the slips added. Fixture 1: slip 1 has a first charge of 10.5 dated
    // today, slip 2 a second charge of 2.25 with ToDate today, so 2 slips, 10.5 + 2.25 = 12.75;
    // under de_DE the same totals show with commas.
    void message_data() {
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QString>("locale");  // the regional settings
        QTest::addColumn<QString>("expected");
        QTest::newRow("no slips")
            << 0 << "en_GB"
            << "No. of Slips= 0 Total First Charges = 0 Total second charge = 0 NET TOTAL = 0";
        QTest::newRow("fractions") << 1 << "en_GB"
                                   << "No. of Slips= 2 Total First Charges = 10.5 Total second "
                                      "charge = 2.25 NET TOTAL = 12.75";
        QTest::newRow("decimal comma") << 1 << "de_DE"
                                       << "No. of Slips= 2 Total First Charges = 10,5 Total second "
                                          "charge = 2,25 NET TOTAL = 12,75";
        // In double arithmetic 0.1 + 0.2 is 0.30000000000000004; the row requires the total to
        // read 0.3.
        QTest::newRow("binary fractions") << 2 << "en_GB"
                                          << "No. of Slips= 1 Total First Charges = 0.1 Total "
                                             "second charge = 0.2 NET TOTAL = 0.3";
        // Fixture 3 counts slips 1, 2 and 6, so first charges are 1 + 2 + 4 = 7: FromDate or
        // ToDate equal to today as a plain date counts once, while Sales rows and dates carrying
        // 09:00 (slips 4 and 5) do not match.
        QTest::newRow("which slips count")
            << 3 << "en_GB"
            << "No. of Slips= 3 Total First Charges = 7 Total second charge = 0 NET TOTAL = 7";
    }
    void message() {
        QFETCH(int, fixture);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // A default-built QLocale holds the current default; the scope guard restores it even when
        // a failing QCOMPARE returns early.
        const QLocale regional;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([regional] { QLocale::setDefault(regional); });
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        const QDate y = kToday.addDays(-1);
        if (fixture == 1) {
            addSlip(1, "Weight Slip", kToday, QVariant(), 10.5, 0);
            addSlip(2, "Weight Slip", y, kToday, 0, 2.25);
        } else if (fixture == 2) {
            addSlip(1, "Weight Slip", kToday, kToday, 0.1, 0.2);
        } else if (fixture == 3) {
            addSlip(1, "Weight Slip", y, kToday, 1, 0);                    // second weighed today
            addSlip(2, "Weight Slip", kToday, kToday, 2, 0);               // counted once
            addSlip(3, "Sales", kToday, kToday, 100, 100);                 // another kind
            addSlip(4, "Weight Slip", QDateTime(kToday, QTime(9, 0)), y, 50, 0);  // time of day
            addSlip(5, "Weight Slip", y, QDateTime(kToday, QTime(9, 0)), 50, 0);
            addSlip(6, "Weight Slip", QDateTime(kToday, QTime(9, 0)), kToday, 4, 0);
        }
        // The day's totals are queried from the company database, then formatted with the default
        // locale.
        QCOMPARE(SummaryMessage(QueryDayTotals(dbModule::Company(), kToday)), expected);
    }

    // The expected string is the fully encoded URL; empty means SummaryAddress must throw. The
    // rows show the number and message encoded as values ("+91 98&x=1" becomes
    // %2B91%2098%26x%3D1), while the parts keep their & and = but get blanks, braces, bar and
    // non-ASCII encoded, keep escapes already typed, and turn a lone % into %25.
    void address_data() {
        QTest::addColumn<QString>("part1");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("part2");
        QTest::addColumn<QString>("part3");
        QTest::addColumn<QString>("expected");  // empty: refused
        QTest::newRow("Null parts count as empty") << "http://gw.test/s?to=" << "9876543210" << "" << ""
            << "http://gw.test/s?to=9876543210No.%20of%20Slips%3D%201";
        QTest::newRow("number and message are values")
            << "https://gw.test/s?k=1&to="
            << "+91 98&x=1"
            << "&msg="
            << "&sender=TOLV"
            << "https://gw.test/"
               "s?k=1&to=%2B91%2098%26x%3D1&msg=No.%20of%20Slips%3D%201&sender=TOLV";
        QTest::newRow("a blank in a part")
            << "http://gw.test/s?to="
            << "1"
            << "&msg="
            << "&sender=ABC DEF"
            << "http://gw.test/s?to=1&msg=No.%20of%20Slips%3D%201&sender=ABC%20DEF";
        QTest::newRow("bar and braces in a part")
            << "http://gw.test/s?t={x}|&to="
            << "1"
            << ""
            << ""
            << "http://gw.test/s?t=%7Bx%7D%7C&to=1No.%20of%20Slips%3D%201";
        QTest::newRow("escapes typed are kept")
            << "http://gw.test/s?from=A%20B&to="
            << "1"
            << ""
            << "&p=50%"
            << "http://gw.test/s?from=A%20B&to=1No.%20of%20Slips%3D%201&p=50%25";
        QTest::newRow("beyond ASCII")
            << "http://gw.test/s?to="
            << "1"
            << ""
            << "&sender=Müller"
            << "http://gw.test/s?to=1No.%20of%20Slips%3D%201&sender=M%C3%BCller";
        // A file: address and one with no scheme are both refused.
        QTest::newRow("not a web address") << "file:///etc/passwd?" << "1" << "" << "" << "";
        QTest::newRow("no scheme") << "gw.test/s?to=" << "1" << "" << "" << "";
    }
    // The argument order is first part, number, middle part, message, last part; a throw passes
    // only for a row expecting refusal whose error text begins as the box text does.
    void address() {
        QFETCH(QString, part1);
        QFETCH(QString, mobile);
        QFETCH(QString, part2);
        QFETCH(QString, part3);
        QFETCH(QString, expected);
        try {
            const QUrl url = SummaryAddress(part1, mobile, part2, "No. of Slips= 1", part3);
            QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
        } catch (const RuntimeError& e) {
            QVERIFY2(expected.isEmpty(), qPrintable(e.description()));
            QVERIFY(e.description().startsWith("The SMS gateway address is no web address"));
        }
    }

    // OT11 is the gateway, OT33 the number, and date the VatJournal Date whose time of day is the
    // send time; "none" adds no row. Arming needs a gateway, a non-null number (an empty one still
    // arms) and a non-null time.
    void arming_data() {
        QTest::addColumn<QVariant>("ot11");
        QTest::addColumn<QVariant>("ot33");
        QTest::addColumn<QVariant>("date");  // "none": no VatJournal row
        QTest::addColumn<bool>("armed");
        // Only the time of day counts: a 2001 date at 18:00 gives a next summary of kToday 18:00.
        const QVariant at = QDateTime(QDate(2001, 1, 1), QTime(18, 0));
        QTest::newRow("complete") << QVariant("http://x/") << QVariant("1") << at << true;
        QTest::newRow("no gateway") << QVariant() << QVariant("1") << at << false;
        QTest::newRow("no mobile") << QVariant("http://x/") << QVariant() << at << false;
        QTest::newRow("empty mobile still arms") << QVariant("http://x/") << QVariant("") << at << true;
        QTest::newRow("no time row") << QVariant("http://x/") << QVariant("1") << QVariant("none") << false;
        QTest::newRow("Null time") << QVariant("http://x/") << QVariant("1") << QVariant() << false;
    }
    // Settings and the journal row are written before instance() builds the window, because the
    // window reads them when it arms.
    void arming() {
        QFETCH(QVariant, ot11);
        QFETCH(QVariant, ot33);
        QFETCH(QVariant, date);
        QFETCH(bool, armed);
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        setGateway(ot11, ot33, QVariant(), QVariant());
        if (date.toString() != "none") dbModule::Company().addRow("VatJournal", {{"Date", date}});
        MdiMain* main = MdiMain::instance();
        QCOMPARE(main->Timer1->isActive(), armed);
        if (armed) QCOMPARE(main->nextSummary(), QDateTime(kToday, QTime(18, 0)));
    }

    // Nine one-second ticks reach 17:59:59 and send nothing. The clock then jumps two seconds to
    // 18:00:01, skipping 18:00:00, and the first of five ticks still sends while the other four do
    // not, so the gateway sees one request. The next day at 18:00:03 two ticks send once more.
    void oncePerDay() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        Gateway gw(Gateway::Ok);
        dbModule::OpenCompanyDatabase();
        setGateway(gw.base(), "98765", "&msg=", QVariant());
        dbModule::Company().addRow("VatJournal", {{"Date", QDateTime(QDate(2020, 5, 1), QTime(18, 0, 0))}});
        addSlip(1, "Weight Slip", kToday, QVariant(), 20, 0);
        MdiMain* main = MdiMain::instance();
        QSignalSpy sent(main, &MdiMain::summarySent);
        for (int i = 0; i < 9; ++i) {  // 17:59:51 .. 17:59:59: not yet
            clock_.advanceSecs(1);
            main->Timer1_Timer();
        }
        QCOMPARE(gw.requests.size(), 0);
        clock_.advanceSecs(2);  // a tick that passes over 18:00:00 still sends
        for (int i = 0; i < 5; ++i) {
            main->Timer1_Timer();
            clock_.advanceSecs(1);
        }
        // The reply comes back asynchronously, so the count is polled; the signal carries
        // "\rConfirmation = " followed by the gateway's body.
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent.first().first().toString(), QString("\rConfirmation = MESSAGE ACCEPTED"));
        QCOMPARE(gw.requests, QStringList{"GET /send?to=98765&msg=No.%20of%20Slips%3D%201%20Total%20First%20Charges%20%3D%2020%20Total%20second%20charge%20%3D%200%20NET%20TOTAL%20%3D%2020 HTTP/1.1"});
        clock_.set(QDateTime(kToday.addDays(1), QTime(18, 0, 3)));
        main->Timer1_Timer();
        main->Timer1_Timer();
        QTRY_COMPARE(sent.size(), 2);
        QCOMPARE(gw.requests.size(), 2);
        QVERIFY(prompts.asked().isEmpty());
    }

    // Two desks on one company database, each armed at its start with the number 111 and the
    // time 18:00: this program's main window, and another desk's summary on a connection of its
    // own, where the settings window then stores the number 222 and the time 18:30. One summary
    // goes out, at 18:30, to 222, from the desk that gets there first; the other finds it sent.
    void twoDesksSendOneSummaryWithTheStoredSettings_data() {
        // Picks which desk runs first in each round of ticks.
        QTest::addColumn<bool>("thisDeskFirst");
        QTest::newRow("this desk first") << true;
        QTest::newRow("the other desk first") << false;
    }
    void twoDesksSendOneSummaryWithTheStoredSettings() {
        QFETCH(bool, thisDeskFirst);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        Gateway gw(Gateway::Ok);
        dbModule::OpenCompanyDatabase();
        setGateway(gw.base(), "111", "&msg=", QVariant());
        dbModule::Company().addRow("VatJournal", {{"Date", "2020-05-01 18:00:00"}});
        addSlip(1, "Weight Slip", kToday, QVariant(), 20, 0);
        MdiMain* main = MdiMain::instance();
        QSignalSpy sentHere(main, &MdiMain::summarySent);
        // A second connection to the same company file plays the other desk, with its own
        // DailySummary armed for 18:00.
        auto other = Database::open(home.file("Bookwell12.mdb"), DatabasePassword());
        DailySummary otherDesk([&]() -> Database& { return *other; });
        otherDesk.arm(QTime(18, 0));
        QSignalSpy sentThere(&otherDesk, &DailySummary::sent);

        // The settings are changed through the other desk's connection after both desks armed, so
        // neither holds the 18:30 time or the number 222 from its start.
        OptionsStore settings(*other);
        const SettingsRecord loaded = settings.load();
        SettingsRecord edited = loaded;
        edited.fields["OT33"].text = "222";
        edited.smsTime = QDateTime(QDate(2020, 5, 1), QTime(18, 30));
        QVERIFY(settings.save(loaded, edited));

        // Each round moves the clock 20 s and runs both desks in the chosen order; due() yields
        // the day to send, if any.
        const auto tick = [&] {
            clock_.advanceSecs(20);
            const auto otherTick = [&] {
                if (const auto day = otherDesk.due()) otherDesk.send(*day);
            };
            if (!thisDeskFirst) otherTick();
            main->Timer1_Timer();
            if (thisDeskFirst) otherTick();
        };
        while (clock_.now().time() < QTime(18, 29, 50)) tick();
        QVERIFY(!shellstore::SummarySentDay(*other).isValid());
        while (clock_.now().time() < QTime(18, 31)) tick();
        QTRY_COMPARE(sentHere.size() + sentThere.size(), 1);
        QCOMPARE((thisDeskFirst ? sentHere : sentThere).size(), 1);
        QCOMPARE(gw.requests.size(), 1);
        QVERIFY2(gw.requests.first().startsWith("GET /send?to=222&msg=No.%20of%20Slips%3D%201%20"),
                 qPrintable(gw.requests.first()));
        QCOMPARE(shellstore::SummarySentDay(*other), kToday);
        QVERIFY(prompts.asked().isEmpty());

        // The record stays clear of the setting: the settings window reads and writes the time
        // as before, and the record stays.
        const SettingsRecord now = settings.load();
        QCOMPARE(now.smsTime, QDateTime(QDate(2020, 5, 1), QTime(18, 30)));
        edited = now;
        edited.smsTime = QDateTime(QDate(2020, 5, 1), QTime(19, 0));
        QVERIFY(settings.save(now, edited));
        QCOMPARE(shellstore::SummaryTime(*other), QTime(19, 0));
        QCOMPARE(shellstore::SummarySentDay(*other), kToday);
        // The next day goes out again, once.
        clock_.set(QDateTime(kToday.addDays(1), QTime(18, 59, 50)));
        tick();
        QTRY_COMPARE(sentHere.size() + sentThere.size(), 2);
        QCOMPARE(gw.requests.size(), 2);
    }

    // Gateway parts as the settings window stores them, a blank in a sender name or a # in
    // any part included, reach the gateway with the number and the message; an address that is
    // no web address says so in the error box.
    void addressAsTyped_data() {
        // part1 goes after base(), which already ends in "to=", so "&key=a#1&to=" yields
        // "to=&key=a%231&to=98765"; "-" stores a schemeless address instead.
        QTest::addColumn<QString>("part1");  // after the gateway's base; "-": not a web address
        QTest::addColumn<QString>("part2");
        QTest::addColumn<QString>("part3");
        QTest::addColumn<QString>("request");  // empty: refused with the box
        const QString message =
            "No.%20of%20Slips%3D%200%20Total%20First%20Charges%20%3D%200"
            "%20Total%20second%20charge%20%3D%200%20NET%20TOTAL%20%3D%200";
        // clang-format off
        QTest::newRow("sender with a blank")
            << "" << "&msg=" << "&sender=ABC DEF"
            << "GET /send?to=98765&msg=" + message + "&sender=ABC%20DEF HTTP/1.1";
        QTest::newRow("# in the key before the number")
            << "&key=a#1&to=" << "&msg=" << ""
            << "GET /send?to=&key=a%231&to=98765&msg=" + message + " HTTP/1.1";
        QTest::newRow("# between the number and the message")
            << "" << "&tag=#&msg=" << ""
            << "GET /send?to=98765&tag=%23&msg=" + message + " HTTP/1.1";
        QTest::newRow("# after the message")
            << "" << "&msg=" << "&sender=#TOLV"
            << "GET /send?to=98765&msg=" + message + "&sender=%23TOLV HTTP/1.1";
        QTest::newRow("no web address") << "-" << "&msg=" << "" << "";
        // clang-format on
    }
    void addressAsTyped() {
        QFETCH(QString, part1);
        QFETCH(QString, part2);
        QFETCH(QString, part3);
        QFETCH(QString, request);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        Gateway gw(Gateway::Ok);
        dbModule::OpenCompanyDatabase();
        // Every # must arrive as %23 rather than cutting the request off as a fragment.
        setGateway(part1 == "-" ? "gw.test/send?to=" : gw.base() + part1, "98765", part2, part3);
        dbModule::Company().addRow("VatJournal", {{"Date", QDateTime(kToday, QTime(18, 0))}});
        MdiMain* main = MdiMain::instance();
        QSignalSpy sent(main, &MdiMain::summarySent);
        // The journal time is 18:00 and the clock 18:00:00, so the first tick sends.
        clock_.set(QDateTime(kToday, QTime(18, 0, 0)));
        main->Timer1_Timer();
        // A refused address shows exactly one error box, number 5 in its first form, and nothing
        // is sent.
        if (request.isEmpty()) {
            QCOMPARE(prompts.asked().size(), 1);
            QCOMPARE(
                prompts.lastMessage().text,
                ErrorBoxText(
                    5,
                    "The SMS gateway address is no web address (http:// or https:// and a host "
                    "name); the daily summary was not sent. Check the gateway address in the "
                    "settings.",
                    ErrorBoxForm::First));
            QCOMPARE(sent.size(), 0);
            return;
        }
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(gw.requests, QStringList{request});
        QVERIFY(prompts.asked().isEmpty());
    }

    // The window is built at 09:30:01, one second after the send time, so that day is skipped and
    // the next summary is tomorrow at 09:30.
    void startedAfterTheTimeWaitsForTomorrow() {
        test::TestHome home;
        Gateway gw(Gateway::Ok);
        dbModule::OpenCompanyDatabase();
        setGateway(gw.base(), "1", QVariant(), QVariant());
        dbModule::Company().addRow("VatJournal", {{"Date", QDateTime(kToday, QTime(9, 30))}});
        clock_.set(QDateTime(kToday, QTime(9, 30, 1)));
        MdiMain* main = MdiMain::instance();
        for (int i = 0; i < 3; ++i) main->Timer1_Timer();
        // The short wait gives any request that had started time to reach the gateway before the
        // count is checked.
        QTest::qWait(50);
        QCOMPARE(gw.requests.size(), 0);
        QCOMPARE(main->nextSummary(), QDateTime(kToday.addDays(1), QTime(9, 30)));
    }

    // An empty number still arms the timer, as in the arming rows, but no request reaches the
    // gateway.
    void emptyMobileSendsNothing() {
        test::TestHome home;
        Gateway gw(Gateway::Ok);
        dbModule::OpenCompanyDatabase();
        setGateway(gw.base(), "", QVariant(), QVariant());
        dbModule::Company().addRow("VatJournal", {{"Date", QDateTime(kToday, QTime(18, 0))}});
        MdiMain* main = MdiMain::instance();
        QVERIFY(main->Timer1->isActive());
        clock_.set(QDateTime(kToday, QTime(18, 0, 0)));
        main->Timer1_Timer();
        QTest::qWait(50);
        QCOMPARE(gw.requests.size(), 0);
    }

    // The mode is stored as int and cast back in the test; a 404 reports "404 Error", and a
    // gateway that never answers reports "ERROR" once the 600 ms timeout passes.
    void gatewayReplies_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reply");
        QTest::newRow("404") << int(Gateway::NotFound) << "404 Error";
        QTest::newRow("never answers") << int(Gateway::Silent) << "ERROR";
    }
    void gatewayReplies() {
        QFETCH(int, mode);
        QFETCH(QString, reply);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        Gateway gw{Gateway::Mode(mode)};
        dbModule::OpenCompanyDatabase();
        setGateway(gw.base(), "1", QVariant(), QVariant());
        dbModule::Company().addRow("VatJournal", {{"Date", QDateTime(kToday, QTime(18, 0))}});
        MdiMain::setRequestTimeout(600);
        MdiMain* main = MdiMain::instance();
        QSignalSpy sent(main, &MdiMain::summarySent);
        // The window keeps working while the gateway takes its time.
        int ticks = 0;
        QTimer other;
        connect(&other, &QTimer::timeout, [&] { ++ticks; });
        other.start(20);
        clock_.set(QDateTime(kToday, QTime(18, 0, 0)));
        main->Timer1_Timer();
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 5000);
        QCOMPARE(sent.first().first().toString(), "\rConfirmation = " + reply);
        QVERIFY(ticks >= (mode == Gateway::Silent ? 10 : 0));
        QCOMPARE(gw.requests.size(), 1);
        QVERIFY(prompts.asked().isEmpty());
    }

    // The callback result is checked straight after the call with no waiting, so a refused scheme
    // must report "ERROR" before DoWebRequest returns.
    void refusedAddressIsNotRequested() {
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        MdiMain* main = MdiMain::instance();
        QString got;
        main->DoWebRequest(QUrl("ftp://127.0.0.1/x"), [&](const QString& r) { got = r; });
        QCOMPARE(got, QString("ERROR"));
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(tst_DailySummary)
#include "tst_dailysummary.moc"
