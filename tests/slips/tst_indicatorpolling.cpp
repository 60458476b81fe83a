// The automatic window reading the weighing indicator on its serial port, against a
// pseudo-terminal that plays the indicator: set-up from the settings, readings into the weight
// boxes, skipping, the bound on the wait, error boxes per streak, Save, Print and Close while a
// reading waits, and a long run through sends, stalls and vanishing devices.
#include "core/errorbox.h"
#include "core/forms.h"
#include "slips/scaleport.h"
#include "tests/slips/fakeindicator.h"
#include "tests/slips/slipfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

using namespace tolvane;
using namespace slipfixture;

namespace {

ScalePort* portOf(QWidget* w) {
    return child<ScalePort>(w, "MSComm2");
}
QLabel* header(QWidget* w) {
    return child<QLabel>(w, "lblHeader");
}

// The boxes shown so far, for a failure message.
QString shown(const Env& env) {
    return env.prompts.messageTexts().join(QStringLiteral(" | "));
}

// Resident memory of this process, in kilobytes.
qint64 residentKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The settings row as the settings window leaves it for reading the scale.
void scaleOn(Env& env, const QVariant& port = QStringLiteral("1"),
             const QVariant& baud = QStringLiteral("9600")) {
    env.setOption(QStringLiteral("OT20"), QStringLiteral("Y"));
    env.setOption(QStringLiteral("OT21"), port);
    env.setOption(QStringLiteral("OT34"), baud);
}

const QString kNotAnswering = QStringLiteral("INDICATOR NOT ANSWERING");

// How long a check waits for something that should come at once; generous for a busy machine.
constexpr int kPatience = 10000;

const QVariant kNull = QVariant(QMetaType::fromType<QString>());

// Runs the event loop as the program does, blocking until something happens; QTest::qWait
// polls with pauses, which would throttle a fast poll.
void runEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

using Delivery = FakeIndicator::Delivery;

}  // namespace

// An automatic window shown on its own as the ribbon would open it. It is deleted when the
// test ends, also after a failed check, so it never polls into the next test; it may close
// (and delete) itself first.
struct ShownWindow {
    QPointer<frmMilkPurchase> w{new frmMilkPurchase};
    ShownWindow() { ShowForm(w.data()); }
    ~ShownWindow() { delete w.data(); }
};

class tst_IndicatorPolling : public QObject {
    Q_OBJECT
private slots:
    // The load sets the port up from the settings only when they say "Y". Settings a port
    // cannot use are named in the heading; what was applied before the failure stays.
    void setUp_data() {
        QTest::addColumn<QVariant>("ot20");
        QTest::addColumn<QVariant>("ot21");
        QTest::addColumn<QVariant>("ot34");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("heading");
        const QString Y = "Y", plain = "AUTO WEIGHT SLIP";
        const QString unusable = "%1 CANNOT BE USED - SEE SETTINGS";
        QTest::newRow("no baud rate: 9600")
            << QVariant(Y) << QVariant("3") << kNull << "9600,n,8,1" << 3 << plain;
        QTest::newRow("empty baud rate: 9600")
            << QVariant(Y) << QVariant("3") << QVariant("") << "9600,n,8,1" << 3 << plain;
        QTest::newRow("19200 on port 3")
            << QVariant(Y) << QVariant("3") << QVariant("19200") << "19200,n,8,1" << 3 << plain;
        QTest::newRow("921600 on port 12")
            << QVariant(Y) << QVariant("12") << QVariant("921600") << "921600,n,8,1" << 12 << plain;
        QTest::newRow("no port") << QVariant(Y) << kNull << QVariant("19200") << "19200,n,8,1" << 1
                                 << unusable.arg("COM PORT (NONE)");
        QTest::newRow("port not a number")
            << QVariant(Y) << QVariant("COM2") << QVariant("19200") << "19200,n,8,1" << 1
            << unusable.arg("COM PORT \"COM2\"");
        QTest::newRow("port 0") << QVariant(Y) << QVariant("0") << QVariant("19200")
                                << "19200,n,8,1" << 1 << unusable.arg("COM PORT \"0\"");
        QTest::newRow("port 13") << QVariant(Y) << QVariant("13") << QVariant("19200")
                                 << "19200,n,8,1" << 1 << unusable.arg("COM PORT \"13\"");
        QTest::newRow("port 1.5") << QVariant(Y) << QVariant("1.5") << QVariant("19200")
                                  << "19200,n,8,1" << 1 << unusable.arg("COM PORT \"1.5\"");
        QTest::newRow("port -1") << QVariant(Y) << QVariant("-1") << QVariant("19200")
                                 << "19200,n,8,1" << 1 << unusable.arg("COM PORT \"-1\"");
        QTest::newRow("rate not a number")
            << QVariant(Y) << QVariant("3") << QVariant("fast") << "9600,n,8,1" << 1
            << unusable.arg("BAUD RATE \"fast\"");
        QTest::newRow("rate with a letter O")
            << QVariant(Y) << QVariant("3") << QVariant("96O0") << "9600,n,8,1" << 1
            << unusable.arg("BAUD RATE \"96O0\"");
        QTest::newRow("rate above the highest")
            << QVariant(Y) << QVariant("3") << QVariant("5000000") << "9600,n,8,1" << 1
            << unusable.arg("BAUD RATE \"5000000\"");
        QTest::newRow("switched off")
            << QVariant("N") << QVariant("3") << QVariant("19200") << "9600,n,8,1" << 1 << plain;
        QTest::newRow("never set")
            << kNull << QVariant("3") << QVariant("19200") << "9600,n,8,1" << 1 << plain;
        QTest::newRow("empty: no set-up")
            << QVariant("") << QVariant("3") << QVariant("19200") << "9600,n,8,1" << 1 << plain;
        QTest::newRow("lower-case y: no set-up")
            << QVariant("y") << QVariant("3") << QVariant("19200") << "9600,n,8,1" << 1 << plain;
    }
    void setUp() {
        QFETCH(QVariant, ot20);
        QFETCH(QVariant, ot21);
        QFETCH(QVariant, ot34);
        QFETCH(QString, settings);
        QFETCH(int, port);
        QFETCH(QString, heading);
        Env env;
        env.setOption("OT20", ot20);
        env.setOption("OT21", ot21);
        env.setOption("OT34", ot34);
        auto w = openWindow("auto");
        QCOMPARE(portOf(w.get())->Settings(), settings);
        QCOMPARE(portOf(w.get())->CommPort(), port);
        QVERIFY(!portOf(w.get())->PortOpen());
        QCOMPARE(header(w.get())->text(), heading);
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
    }

    // Settings that cannot be used read nothing: not the indicator on the port (or at the rate)
    // the set-up would otherwise have kept.
    void unusableSettingsReadNothing_data() {
        QTest::addColumn<QVariant>("ot21");
        QTest::addColumn<QVariant>("ot34");
        QTest::addColumn<int>("indicatorPort");  // where a reading would find an indicator
        QTest::newRow("rate with a letter O") << QVariant("1") << QVariant("96O0") << 1;
        QTest::newRow("no port") << kNull << QVariant("9600") << 1;
        QTest::newRow("port 13") << QVariant("13") << QVariant("9600") << 13;
        QTest::newRow("port 1.5") << QVariant("1.5") << QVariant("9600") << 2;
    }
    void unusableSettingsReadNothing() {
        QFETCH(QVariant, ot21);
        QFETCH(QVariant, ot34);
        QFETCH(int, indicatorPort);
        Env env;
        FakeIndicator scale(indicatorPort);
        scaleOn(env, ot21, ot34);
        auto w = openWindow("auto");
        const QString notice = header(w.get())->text();
        QVERIFY2(notice.endsWith("CANNOT BE USED - SEE SETTINGS"), qPrintable(notice));
        QSignalSpy readings(portOf(w.get()), &ScalePort::inputArrived);
        scale.stream("005000\r\n");
        beginSlip(w.get());
        QVERIFY(w->findChild<QTimer*>("Timer2")->isActive());
        QTest::qWait(500);
        QCOMPARE(readings.size(), 0);
        QVERIFY(!portOf(w.get())->PortOpen());
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
        QCOMPARE(header(w.get())->text(), notice);
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
    }

    // The rate and the port number reach the line: the indicator on port 2 is read at its rate.
    void rateOnTheLine_data() {
        QTest::addColumn<QVariant>("ot34");
        QTest::addColumn<int>("speed");
        QTest::newRow("no rate") << kNull << int(B9600);
        QTest::newRow("19200") << QVariant("19200") << int(B19200);
        QTest::newRow("115200") << QVariant("115200") << int(B115200);
    }
    void rateOnTheLine() {
        QFETCH(QVariant, ot34);
        QFETCH(int, speed);
        Env env;
        FakeIndicator scale(2);
        scaleOn(env, "2", ot34);
        auto w = openWindow("auto");
        beginSlip(w.get());
        QTRY_VERIFY_WITH_TIMEOUT(portOf(w.get())->Waiting(), kPatience);
        QCOMPARE(int(scale.speed()), speed);
        // The indicator streams its display, as one does: a frame the port opens in the middle
        // of is passed over, and the next one read, however late the port opens.
        scale.stream("001250 kg\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtGrossWt")->text(), QString("001250"), kPatience);
    }

    // One reading: the heading shows the frame, the chosen box its first six characters when
    // they are a weight (blanks or a sign, then digits with at most one point); a frame without
    // a weight is no reading, and the box takes nothing of it.
    void reading_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("heading");  // on one line
        QTest::newRow("gross with unit and line end")
            << "Gross" << QByteArray("001250 kg\r\n") << "001250"
            << "001250 kg";
        QTest::newRow("tare with unit and line end")
            << "Tare" << QByteArray("001250 kg\r\n") << "001250"
            << "001250 kg";
        QTest::newRow("padded frame") << "Gross" << QByteArray("  12340KG \r\n") << "  1234"
                                      << "12340KG";
        QTest::newRow("sign and decimal point") << "Tare" << QByteArray("-012.5kg\r\n") << "-012.5"
                                                << "-012.5kg";
        QTest::newRow("a short frame") << "Gross" << QByteArray("1250\r") << "1250"
                                       << "1250";
        QTest::newRow("a long frame") << "Gross" << QByteArray(200, '7') + "\r\n"
                                      << QString(6, '7') << QString(200, '7');
        QTest::newRow("noise, then a weight, run together")
            << "Gross" << QByteArray("5#@!x\r\n001260\r\n") << "001260"
            << "001260";
        QTest::newRow("a weight, then noise, run together")
            << "Gross" << QByteArray("001260\r\n5#@!x\r\n") << "001260"
            << "001260";
        // No weight:
        QTest::newRow("noise") << "Gross" << QByteArray("5#@!x\r\n") << ""
                               << "5#@!x";
        QTest::newRow("digits, then noise") << "Tare" << QByteArray("0007@!\r\n") << ""
                                            << "0007@!";
        QTest::newRow("status frame") << "Gross" << QByteArray("ST,GS,+0012345kg\r\n") << ""
                                      << "ST,GS,+0012345kg";
        QTest::newRow("two decimal points") << "Gross" << QByteArray("12.5.3\r\n") << ""
                                            << "12.5.3";
        QTest::newRow("a sign alone") << "Gross" << QByteArray("  -  kg\r\n") << ""
                                      << "-  kg";
        QTest::newRow("markup on the wire")
            << "Gross" << QByteArray("<b>42</b><img src=x>\r\n") << ""
            << "<b>42</b><img src=x>";
        QTest::newRow("bytes beyond ASCII") << "Tare"
                                            << QByteArray(
                                                   "\xB0"
                                                   "0500\r\n")
                                            << ""
                                            << QString::fromLatin1(
                                                   "\xB0"
                                                   "0500");
        const QByteArray behindStx = QByteArray(1, '\x02') + "001250\r\n";
        QTest::newRow("a frame behind a control character") << "Gross" << behindStx << ""
                                                            << "001250";
    }
    void reading() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, sent);
        QFETCH(QString, weight);
        QFETCH(QString, heading);
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        auto w = openWindow("auto");
        const QSize hint = w->sizeHint();
        beginSlip(w.get(), kind);
        QSignalSpy readings(portOf(w.get()), &ScalePort::inputArrived);
        scale.stream(sent);
        QLineEdit* chosen = box(w.get(), kind == "Gross" ? "txtGrossWt" : "txtTareWt");
        QLineEdit* other = box(w.get(), kind == "Gross" ? "txtTareWt" : "txtGrossWt");
        QTRY_COMPARE_WITH_TIMEOUT(header(w.get())->text(), heading, kPatience);
        QCOMPARE(chosen->text(), weight);
        QCOMPARE(other->text(), QString());
        // One weight only: no net weight yet.
        QCOMPARE(box(w.get(), "txtNetWt")->text(), QString());
        // Never rendered as markup, and the window keeps its size.
        QCOMPARE(header(w.get())->textFormat(), Qt::PlainText);
        QCOMPARE(w->sizeHint(), hint);
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
        if (!weight.isEmpty()) return;
        // Without a weight the reading waits on, and ends as for a silent indicator; the
        // heading keeps what the indicator sent, and Save finds no weight.
        QSignalSpy expired(portOf(w.get()), &ScalePort::waitExpired);
        QTRY_COMPARE_WITH_TIMEOUT(expired.size(), 1, kPatience);
        QCOMPARE(readings.size(), 0);
        QCOMPARE(chosen->text(), QString());
        QCOMPARE(header(w.get())->text(), heading);
        save(w.get());
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{kind + " Wt. is empty: weigh the vehicle before saving."});
        QCOMPARE(env.count(), qint64(0));
    }

    // A line hands a frame over in pieces; the weight box only ever shows the whole frame's
    // weight, never a piece of it, and the heading shows the whole frame.
    void frameInPieces_data() {
        QTest::addColumn<int>("delivery");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("weight");
        QTest::newRow("whole") << int(Delivery::Whole) << QByteArray("012345\r\n") << "012345";
        QTest::newRow("byte by byte")
            << int(Delivery::Bytes) << QByteArray("012345\r\n") << "012345";
        QTest::newRow("in two pieces")
            << int(Delivery::Split) << QByteArray("012345\r\n") << "012345";
        QTest::newRow("signed frame with a unit, byte by byte")
            << int(Delivery::Bytes) << QByteArray("+01234.5kg\r\n") << "+01234";
        QTest::newRow("carriage return only, in two pieces")
            << int(Delivery::Split) << QByteArray("  012345000000\r") << "  0123";
    }
    void frameInPieces() {
        QFETCH(int, delivery);
        QFETCH(QByteArray, frame);
        QFETCH(QString, weight);
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        auto w = openWindow("auto");
        QStringList shown;
        connect(box(w.get(), "txtGrossWt"), &QLineEdit::textChanged, w.get(),
                [&](const QString& t) { shown << t; });
        beginSlip(w.get());
        scale.stream(frame, 15, Delivery(delivery));
        QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtGrossWt")->text(), weight, kPatience);
        QCOMPARE(shown, QStringList{weight});
        QString line = QString::fromLatin1(frame);
        for (QChar& c : line)
            if (c.category() == QChar::Other_Control) c = ' ';
        QCOMPARE(header(w.get())->text(), line.trimmed());
    }

    // A frame that never ends is no reading: the bound passes as for a silent indicator, and
    // the box stays empty.
    void frameThatNeverEnds() {
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        auto w = openWindow("auto");
        QSignalSpy readings(portOf(w.get()), &ScalePort::inputArrived);
        QSignalSpy expired(portOf(w.get()), &ScalePort::waitExpired);
        beginSlip(w.get());
        scale.stream("0123", 15, Delivery::Bytes);
        QTRY_COMPARE_WITH_TIMEOUT(expired.size(), 1, kPatience);
        QCOMPARE(readings.size(), 0);
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
        QCOMPARE(header(w.get())->text(), kNotAnswering);
    }

    // The port opens in the middle of a frame: the end of that frame is no frame of its own.
    void frameEndAfterOpenIsNoFrame() {
        FakeIndicator scale;
        ScalePort port;
        QSignalSpy readings(&port, &ScalePort::inputArrived);
        QVERIFY(port.BeginReading());
        scale.send("45\r\n");
        QTest::qWait(100);
        QCOMPARE(readings.size(), 0);
        scale.send("012345\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(readings.size(), 1, kPatience);
        QCOMPARE(readings.at(0).at(0).toString(), QString("012345"));
        port.Close();
    }

    // An indicator streaming its display through a line that hands frames over in pieces, read
    // again and again as the port opens and closes at any point of a frame: every weight the box
    // shows is the whole one.
    void streamInPiecesReadWhole_data() {
        QTest::addColumn<int>("delivery");
        QTest::newRow("byte by byte") << int(Delivery::Bytes);
        QTest::newRow("in two pieces") << int(Delivery::Split);
    }
    void streamInPiecesReadWhole() {
        QFETCH(int, delivery);
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        auto w = openWindow("auto");
        QSignalSpy readings(portOf(w.get()), &ScalePort::inputArrived);
        QStringList pieces;
        connect(box(w.get(), "txtGrossWt"), &QLineEdit::textChanged, w.get(),
                [&](const QString& t) {
                    if (!t.isEmpty() && t != "012345") pieces << t;
                });
        scale.stream("012345\r\n", 50, Delivery(delivery));
        beginSlip(w.get());
        QTRY_VERIFY_WITH_TIMEOUT(readings.size() >= 40, 4 * kPatience);
        QVERIFY2(pieces.isEmpty(), qPrintable(pieces.join(" | ")));
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString("012345"));
    }

    // With the timer on, the chosen box follows the indicator about ten times a second, and
    // the other choice moves the new slip's weighing to the other box.
    void followsTheIndicator() {
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        auto w = openWindow("auto");
        QSignalSpy readings(portOf(w.get()), &ScalePort::inputArrived);
        beginSlip(w.get(), "Gross");
        scale.stream("002000 kg\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtGrossWt")->text(), QString("002000"), kPatience);
        // Reading after reading, however busy the machine, and never more than one a tick.
        readings.clear();
        QElapsedTimer followed;
        followed.start();
        QTRY_VERIFY_WITH_TIMEOUT(readings.size() >= 4, kPatience);
        QVERIFY2(readings.size() <= followed.elapsed() / 100 + 2,
                 qPrintable(QStringLiteral("%1 readings in %2 ms")
                                .arg(readings.size())
                                .arg(followed.elapsed())));
        scale.stream("002080 kg\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtGrossWt")->text(), QString("002080"), kPatience);
        // The slip's first weighing becomes a tare: the gross read for it is not this slip's.
        combo(w.get(), "cboGrossTare")->setCurrentText("Tare");
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
        scale.stream("000300 kg\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtTareWt")->text(), QString("000300"), kPatience);
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
    }

    // Only Null and "N" skip the readings; the timer keeps ticking either way.
    void readsUnlessSwitchedOff_data() {
        QTest::addColumn<QVariant>("ot20");
        QTest::addColumn<bool>("reads");
        QTest::newRow("Y") << QVariant("Y") << true;
        QTest::newRow("empty") << QVariant("") << true;
        QTest::newRow("N") << QVariant("N") << false;
        QTest::newRow("Null") << kNull << false;
    }
    void readsUnlessSwitchedOff() {
        QFETCH(QVariant, ot20);
        QFETCH(bool, reads);
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        env.setOption("OT20", ot20);
        auto w = openWindow("auto");
        QSignalSpy readings(portOf(w.get()), &ScalePort::inputArrived);
        scale.stream("005000\r\n");
        beginSlip(w.get());
        auto* timer = w->findChild<QTimer*>("Timer2");
        if (reads) {
            QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtGrossWt")->text(), QString("005000"),
                                      kPatience);
        } else {
            QTest::qWait(500);
            QCOMPARE(readings.size(), 0);
            QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
            QCOMPARE(header(w.get())->text(), QString("AUTO WEIGHT SLIP"));
        }
        QVERIFY(timer->isActive());
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
    }

    // A silent indicator: the reading gives up after the bound without a word, the window stays
    // usable meanwhile and closable, and the next tick waits again.
    void silentIndicator() {
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        ShownWindow opened;
        QPointer<frmMilkPurchase>& w = opened.w;
        frmMilkPurchase* raw = w.data();
        QVERIFY(QTest::qWaitForWindowExposed(raw));
        QSignalSpy expired(portOf(raw), &ScalePort::waitExpired);
        beginSlip(raw);
        QTRY_VERIFY_WITH_TIMEOUT(portOf(raw)->Waiting(), kPatience);
        QElapsedTimer waited;
        waited.start();
        // The operator keeps working while the reading waits.
        typeInto(box(raw, "txtBags"), "4");
        typeInto(box(raw, "txtWPB"), "2.5");
        QCOMPARE(box(raw, "txtBagsWt")->text(), QString("10"));
        QTRY_COMPARE_WITH_TIMEOUT(expired.size(), 1, kPatience);
        QVERIFY2(waited.elapsed() >= ScalePort::WaitBoundMs - 300,
                 qPrintable(QString::number(waited.elapsed())));
        QVERIFY2(waited.elapsed() < ScalePort::WaitBoundMs + 2500,
                 qPrintable(QString::number(waited.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(portOf(raw)->Waiting(), kPatience);
        QCOMPARE(box(raw, "txtGrossWt")->text(), QString());
        QCOMPARE(box(raw, "txtTareWt")->text(), QString());
        QCOMPARE(header(raw)->text(), kNotAnswering);
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
        click(button(raw, "cmdClose"));
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), kPatience);
    }

    // A port that keeps failing shows the error box once per streak of failures, not once a
    // tick; a reading ends the streak.
    void failingPortBoxPerStreak() {
        Env env;
        scaleOn(env);
        const QByteArray missing =
            "/dev/tolvane-no-such-port-" + QByteArray::number(QCoreApplication::applicationPid());
        qputenv("TOLVANE_COM1", missing);
        const auto unset = qScopeGuard([] { qunsetenv("TOLVANE_COM1"); });
        auto w = openWindow("auto");
        beginSlip(w.get());
        QTRY_COMPARE_WITH_TIMEOUT(env.prompts.asked().size(), 1, kPatience);
        QTest::qWait(500);
        QVERIFY2(env.prompts.asked().size() == 1, qPrintable(shown(env)));
        const MessageRequest box1 = env.prompts.lastMessage();
        QVERIFY2(box1.text.startsWith("Error No. : 8002\rInvalid port number"),
                 qPrintable(box1.text));
        QVERIFY(box1.text.contains(QString::fromLatin1(missing)));
        QVERIFY(box1.text.endsWith("please contact your Program vendor. "));
        QCOMPARE(box1.buttons, Buttons::Ok);
        QCOMPARE(box1.icon, Icon::None);
        QCOMPARE(header(w.get())->text(), kNotAnswering);

        // The indicator is plugged in: readings, and no further box.
        FakeIndicator scale;
        scale.stream("000750\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtGrossWt")->text(), QString("000750"), kPatience);
        QCOMPARE(header(w.get())->text(), QString("000750"));
        QVERIFY2(env.prompts.asked().size() == 1, qPrintable(shown(env)));
        // Pulled again: a new streak, one more box.
        scale.stall();
        scale.vanish();
        QTRY_COMPARE_WITH_TIMEOUT(env.prompts.asked().size(), 2, kPatience);
        QTest::qWait(500);
        QVERIFY2(env.prompts.asked().size() == 2, qPrintable(shown(env)));
        QVERIFY(w->findChild<QTimer*>("Timer2")->isActive());
    }

    // An indicator that stops answering: the heading says so, and the weight being weighed is
    // no longer known: its box and the net empty, so Save refuses the slip until a reading
    // comes again.
    void stopsAnswering() {
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        auto w = openWindow("auto");
        QSignalSpy expired(portOf(w.get()), &ScalePort::waitExpired);
        beginSlip(w.get(), "Tare");
        typeInto(box(w.get(), "txtBags"), "4");
        typeInto(box(w.get(), "txtWPB"), "2.5");
        scale.stream("001250 kg\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(header(w.get())->text(), QString("001250 kg"), kPatience);
        QCOMPARE(box(w.get(), "txtTareWt")->text(), QString("001250"));
        scale.stall();
        QTRY_COMPARE_WITH_TIMEOUT(expired.size(), 1, kPatience);
        QCOMPARE(header(w.get())->text(), kNotAnswering);
        QCOMPARE(box(w.get(), "txtTareWt")->text(), QString());
        QCOMPARE(box(w.get(), "txtNetWt")->text(), QString());
        QCOMPARE(box(w.get(), "txtBagsWt")->text(), QString("10"));
        save(w.get());
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"Tare Wt. is empty: weigh the vehicle before saving."});
        QCOMPARE(env.count(), qint64(0));
        scale.stream("001300 kg\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(header(w.get())->text(), QString("001300 kg"), kPatience);
        QCOMPARE(box(w.get(), "txtTareWt")->text(), QString("001300"));
        save(w.get());
        QCOMPARE(env.onlyRow().number("TareWt"), 1300.0);
    }

    // Two windows on one indicator that vanishes: one box for the program, both headings say
    // so, both weight boxes empty; back and gone again, one more box.
    void twoWindowsOneFailingIndicator() {
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        auto first = openWindow("auto");
        auto second = openWindow("auto");
        beginSlip(first.get());
        beginSlip(second.get(), "Tare");
        for (int streak = 1; streak <= 2; ++streak) {
            const QString weight = QStringLiteral("00310%1").arg(streak);
            scale.stream(weight.toLatin1() + "\r\n");
            QTRY_COMPARE_WITH_TIMEOUT(header(first.get())->text(), weight, kPatience);
            QTRY_COMPARE_WITH_TIMEOUT(header(second.get())->text(), weight, kPatience);
            scale.stall();
            scale.vanish();
            QTRY_COMPARE_WITH_TIMEOUT(header(first.get())->text(), kNotAnswering, kPatience);
            QTRY_COMPARE_WITH_TIMEOUT(header(second.get())->text(), kNotAnswering, kPatience);
            runEventLoop(500);
            QVERIFY2(env.prompts.asked().size() == streak, qPrintable(shown(env)));
            QCOMPARE(box(first.get(), "txtGrossWt")->text(), QString());
            QCOMPARE(box(second.get(), "txtTareWt")->text(), QString());
            scale.reappear();
        }
    }

    // Two windows on one indicator that falls silent: both headings say so and both weights
    // are forgotten, also in the window that shares the other's reading of the port.
    void twoWindowsOneSilentIndicator() {
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        auto first = openWindow("auto");
        auto second = openWindow("auto");
        beginSlip(first.get());
        beginSlip(second.get(), "Tare");
        scale.stream("003100\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(box(first.get(), "txtGrossWt")->text(), QString("003100"),
                                  kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(box(second.get(), "txtTareWt")->text(), QString("003100"),
                                  kPatience);
        scale.stall();
        QTRY_COMPARE_WITH_TIMEOUT(header(first.get())->text(), kNotAnswering, kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(header(second.get())->text(), kNotAnswering, kPatience);
        QCOMPARE(box(first.get(), "txtGrossWt")->text(), QString());
        QCOMPARE(box(second.get(), "txtTareWt")->text(), QString());
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
    }

    // Save, Print or Close while a reading waits end it at once and cleanly: no box, no reading
    // into a closed window, and the polling goes on after Save and Print.
    void endsWhileWaiting_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("Save") << "Save";
        QTest::newRow("Print") << "Print";
        QTest::newRow("Close button") << "Close button";
        QTest::newRow("title bar") << "title bar";
    }
    void endsWhileWaiting() {
        QFETCH(QString, action);
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        ShownWindow opened;
        QPointer<frmMilkPurchase>& w = opened.w;
        frmMilkPurchase* raw = w.data();
        QVERIFY(QTest::qWaitForWindowExposed(raw));
        beginSlip(raw);
        if (action == "Save") {
            // A slip saved needs its weight: readings, then silence, so the next one waits.
            scale.stream("004100\r\n");
            QTRY_COMPARE_WITH_TIMEOUT(box(raw, "txtGrossWt")->text(), QString("004100"), kPatience);
            scale.stall();
        }
        if (action == "Print") {
            // Only a stored slip prints; the indicator is read on while it is shown.
            env.db().addRow("Voucher", {{"VoucherID", 1},
                                        {"TransactionType", "Weight Slip"},
                                        {"OT1", "Auto"},
                                        {"GrossTare", "Gross"},
                                        {"VchNo", 1},
                                        {"FromDate", "2024-03-05"},
                                        {"ToDate", "2024-03-05"},
                                        {"FromTime", "08:10 AM"},
                                        {"ToTime", ""},
                                        {"GrossWt", 4000.0},
                                        {"TareWt", 0.0},
                                        {"BagsWt", 0.0},
                                        {"NetWt", 0.0},
                                        {"VehicleNo", ""},
                                        {"SupplierName", ""},
                                        {"Bags", 0.0},
                                        {"WPB", 0.0},
                                        {"ItemName", ""},
                                        {"BuyerName", ""},
                                        {"FirstCharges", 0.0},
                                        {"SecondCharges", 0.0}});
            QVERIFY(raw->ModifyFields(1));
        }
        QTRY_VERIFY_WITH_TIMEOUT(portOf(raw)->Waiting(), kPatience);
        QPointer<ScalePort> port(portOf(raw));
        if (action == "Save") {
            click(button(raw, "cmdSave"));
        } else if (action == "Print") {
            raw->cmdPrint_Click();
        } else if (action == "Close button") {
            click(button(raw, "cmdClose"));
        } else {
            raw->close();
        }
        // Ended at once, not by the bound.
        if (port) {
            QVERIFY(!port->Waiting());
            QVERIFY(!port->PortOpen());
        }
        scale.stream("004200\r\n");
        if (action == "Save" || action == "Print") {
            QTRY_COMPARE_WITH_TIMEOUT(header(raw)->text(), QString("004200"), kPatience);
            // After a save no slip is begun yet; a shown slip keeps its stored weight.
            QCOMPARE(box(raw, "txtGrossWt")->text(),
                     action == "Save" ? QString() : QString("4000"));
            if (action == "Save")
                QCOMPARE(env.row(1).value("GrossWt").toDouble(), 4100.0);
            else
                QVERIFY(QFile::exists(env.printedPdf()));
            QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
            raw->close();
            QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), kPatience);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), kPatience);
        QTest::qWait(400);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
    }

    // A day of trucks weighed one way and the other: each first weighing stores the weight it
    // took and 0 for the other, whatever the platform shows between the slips.
    void firstWeighingsOneWayAndTheOther() {
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        auto w = openWindow("auto");
        scale.stream("008650\r\n");
        beginSlip(w.get(), "Gross");
        QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtGrossWt")->text(), QString("008650"), kPatience);
        save(w.get());
        // The next truck drives on: the heading follows it, the cleared slip takes nothing.
        scale.stream("007420\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(header(w.get())->text(), QString("007420"), kPatience);
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
        beginSlip(w.get(), "Tare");
        QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtTareWt")->text(), QString("007420"), kPatience);
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
        save(w.get());
        scale.stream("009100\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(header(w.get())->text(), QString("009100"), kPatience);
        beginSlip(w.get(), "Gross");
        QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtGrossWt")->text(), QString("009100"), kPatience);
        QCOMPARE(box(w.get(), "txtTareWt")->text(), QString());
        save(w.get());
        const QList<std::pair<double, double>> stored = {{8650, 0}, {0, 7420}, {9100, 0}};
        for (int i = 0; i < stored.size(); ++i) {
            const Row r = env.row(i + 1);
            QCOMPARE(r.value("GrossWt").toDouble(), stored.at(i).first);
            QCOMPARE(r.value("TareWt").toDouble(), stored.at(i).second);
            QCOMPARE(r.value("NetWt").toDouble(), 0.0);
        }
        QCOMPARE(env.count("GrossWt = 0 OR TareWt = 0"), qint64(3));
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
    }

    // A saved slip that is only shown keeps its stored weights on screen and on its reprint
    // while the indicator streams another truck; the heading shows that truck. Picked for its
    // second weighing, the slip takes the reading into its missing weight.
    void shownSlipKeepsItsWeights_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("opened as from the statement") << "statement";
        QTest::newRow("navigation") << "navigation";
        QTest::newRow("picked for the second weighing") << "pick";
    }
    void shownSlipKeepsItsWeights() {
        QFETCH(QString, how);
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        env.db().addRow("Voucher", {{"VoucherID", 5}, {"TransactionType", "Weight Slip"},
                                    {"OT1", "Auto"}, {"GrossTare", "Gross"}, {"VchNo", 7},
                                    {"FromDate", "2024-03-04"}, {"ToDate", "2024-03-04"},
                                    {"FromTime", "08:10 AM"}, {"ToTime", ""}, {"GrossWt", 31250.0},
                                    {"TareWt", 0.0}, {"BagsWt", 0.0}, {"NetWt", 31250.0},
                                    {"VehicleNo", "HR26DK3030"}, {"SupplierName", ""},
                                    {"Bags", 0.0}, {"WPB", 0.0}, {"ItemName", ""},
                                    {"BuyerName", ""}, {"FirstCharges", 0.0},
                                    {"SecondCharges", 0.0}});
        auto w = openWindow("auto");
        scale.stream("024000\r\n");
        beginSlip(w.get(), "Tare");
        QTRY_COMPARE_WITH_TIMEOUT(box(w.get(), "txtTareWt")->text(), QString("024000"), kPatience);
        if (how == "statement") {
            QVERIFY(w->ModifyFields(5));
        } else if (how == "navigation") {
            // The slip begun, its tare read, is left only once the operator agrees.
            env.prompts.answer(Answer::Yes);
            click(button(w.get(), "cmdLast"));
            QCOMPARE(env.prompts.messageTexts(),
                     QStringList{"Slip No. 8 is not saved. Leave it and show another slip?"});
            env.prompts.clear();
        } else {
            QLineEdit* no = box(w.get(), "txtVchNo");
            typeInto(no, "7");
            QTest::keyClick(no, Qt::Key_Return);
        }
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("5"));
        scale.stream("024010\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(header(w.get())->text(), QString("024010"), kPatience);
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString("31250"));
        QCOMPARE(box(w.get(), "txtTareWt")->text(), how == "pick" ? QString("024010") : QString("0"));
        // A shown slip reprints as stored; a pick's tare is read, not stored: no print.
        click(button(w.get(), "cmdPrint"));
        if (how == "pick") {
            QCOMPARE(env.prompts.messageTexts(),
                     QStringList{"Slip No. 7 has changes that are not saved: nothing was "
                                 "printed. Save the slip, then print it."});
            QVERIFY(!QFile::exists(env.printedPdf()));
            env.prompts.clear();
        } else {
            Recordset staged = dbModule::Printing().query("SELECT * FROM Printing");
            QCOMPARE(staged.value("N2").toDouble(), 31250.0);
            QCOMPARE(staged.value("N3").toDouble(), 0.0);
            QCOMPARE(staged.value("T1").toString(), QString("Gross"));
            QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
        }
        save(w.get());
        const Row r = env.row(5);
        QCOMPARE(r.value("GrossWt").toDouble(), 31250.0);
        QCOMPARE(r.value("TareWt").toDouble(), how == "pick" ? 24010.0 : 0.0);
        QCOMPARE(r.value("GrossTare").toString(), how == "pick" ? QString("Tare") : QString("Gross"));
        QCOMPARE(env.count(), qint64(1));
    }

    // What the indicator sent while the port was closed is never taken for a weight.
    void oldInputDropped() {
        FakeIndicator scale;
        ScalePort port;
        QSignalSpy readings(&port, &ScalePort::inputArrived);
        QVERIFY(port.BeginReading());
        port.Close();
        scale.send("999999 old\r\n");
        QTest::qWait(50);
        QVERIFY(port.BeginReading());
        QTest::qWait(250);
        QCOMPARE(readings.size(), 0);
        scale.send("001111 new\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(readings.size(), 1, kPatience);
        QCOMPARE(readings.at(0).at(0).toString(), QString("001111 new"));
        port.Close();
    }

    // Settings texts the port takes, and those it refuses without losing what it had.
    void settingsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("even parity, 7 bits, 2 stops") << "4800,e,7,2" << true;
        QTest::newRow("upper-case parity") << "19200,N,8,1" << true;
        QTest::newRow("no rate") << ",n,8,1" << false;
        QTest::newRow("rate not a number") << "fast,n,8,1" << false;
        QTest::newRow("rate below the lowest") << "49,n,8,1" << false;
        QTest::newRow("the highest rate") << "4000000,n,8,1" << true;
        QTest::newRow("rate above the highest") << "4000001,n,8,1" << false;
        QTest::newRow("unknown parity") << "9600,x,8,1" << false;
        QTest::newRow("nine data bits") << "9600,n,9,1" << false;
        QTest::newRow("three parts") << "9600,n,8" << false;
    }
    void settingsText() {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        ScalePort port;
        try {
            port.SetSettings(text);
            QVERIFY(taken);
            QCOMPARE(port.Settings(), text);
        } catch (const RuntimeError& e) {
            QVERIFY(!taken);
            QCOMPARE(e.number(), 380L);
            QCOMPARE(port.Settings(), QString("9600,n,8,1"));
        }
    }

    // Ports of this program on one device share the reading of the one that opened it.
    void sharedReading() {
        FakeIndicator scale;
        auto holder = std::make_unique<ScalePort>();
        ScalePort sharer;
        QSignalSpy held(holder.get(), &ScalePort::inputArrived);
        QSignalSpy shared(&sharer, &ScalePort::inputArrived);
        QVERIFY(holder->BeginReading());
        QVERIFY(sharer.BeginReading());
        QVERIFY(sharer.Waiting());
        QVERIFY(sharer.PortOpen());
        scale.stream("002500\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(held.size(), 1, kPatience);
        scale.stall();
        QCOMPARE(shared.size(), 1);
        QCOMPARE(shared.at(0).at(0).toString(), QString("002500"));
        QVERIFY(!sharer.Waiting());
        // The holder has its reading but not yet closed: nothing to share, nothing opened.
        QVERIFY(!sharer.BeginReading());
        QVERIFY(!sharer.PortOpen());

        // The holder goes (its window deleted) while another waits on it: that wait ends, and
        // the next reading opens the device itself.
        QVERIFY(holder->BeginReading());
        QVERIFY(sharer.BeginReading());
        holder.reset();
        QVERIFY(!sharer.Waiting());
        QVERIFY(!sharer.PortOpen());
        QVERIFY(sharer.BeginReading());
        scale.stream("002600\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(shared.size(), 2, kPatience);
        scale.stall();
        QCOMPARE(shared.at(1).at(0).toString(), QString("002600"));
        sharer.Close();
    }

    // Two automatic windows on one indicator take turns on the port instead of failing on each
    // other's lock.
    void twoWindowsOneIndicator() {
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        auto first = openWindow("auto");
        auto second = openWindow("auto");
        scale.stream("003100\r\n");
        beginSlip(first.get());
        beginSlip(second.get(), "Tare");
        QTRY_COMPARE_WITH_TIMEOUT(box(first.get(), "txtGrossWt")->text(), QString("003100"),
                                  kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(box(second.get(), "txtTareWt")->text(), QString("003100"),
                                  kPatience);
        scale.stream("003150\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(box(first.get(), "txtGrossWt")->text(), QString("003150"),
                                  kPatience);
        QTRY_COMPARE_WITH_TIMEOUT(box(second.get(), "txtTareWt")->text(), QString("003150"),
                                  kPatience);
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(shown(env)));
    }

    // Thousands of readings through sends, stalls and a device that vanishes and comes back:
    // one box per disappearance, no objects or memory piling up, the window still closable.
    void soak() {
        Env env;
        FakeIndicator scale;
        scaleOn(env);
        ShownWindow opened;
        QPointer<frmMilkPurchase>& w = opened.w;
        frmMilkPurchase* raw = w.data();
        QVERIFY(QTest::qWaitForWindowExposed(raw));
        QSignalSpy readings(portOf(raw), &ScalePort::inputArrived);
        auto* timer = raw->findChild<QTimer*>("Timer2");
        QSignalSpy ticks(timer, &QTimer::timeout);
        // Ticks as fast as the port allows, to get through thousands in seconds.
        timer->setInterval(1);
        beginSlip(raw);
        qsizetype objectsBefore = 0;
        qint64 memoryBefore = 0;
        const int rounds = 5;
        for (int round = 1; round <= rounds; ++round) {
            const QByteArray weight = QByteArray::number(100000 + round) + "\r\n";
            scale.stream(weight, 1);
            QTRY_COMPARE_WITH_TIMEOUT(box(raw, "txtGrossWt")->text(),
                                      QString::fromLatin1(weight.left(6)), kPatience);
            // Each round streams until it has its share of ticks and readings, however busy
            // the machine is.
            QTRY_VERIFY_WITH_TIMEOUT(ticks.size() > round * 420 && readings.size() > round * 62,
                                     2 * kPatience);
            scale.stall();
            runEventLoop(200);
            scale.vanish();
            QTRY_COMPARE_WITH_TIMEOUT(env.prompts.asked().size(), round, kPatience);
            // With the device gone every tick fails to open: the same state each round.
            runEventLoop(150);
            QVERIFY2(env.prompts.asked().size() == round, qPrintable(shown(env)));
            if (round == 1) {
                objectsBefore = raw->findChildren<QObject*>().size();
                memoryBefore = residentKb();
            }
            if (round < rounds) scale.reappear();
        }
        QCOMPARE(raw->findChildren<QObject*>().size(), objectsBefore);
        const qint64 grown = residentKb() - memoryBefore;
        QVERIFY2(grown < 8 * 1024, qPrintable(QString("%1 kB").arg(grown)));
        QVERIFY2(ticks.size() > 2000, qPrintable(QString::number(ticks.size())));
        QVERIFY2(readings.size() > 300, qPrintable(QString::number(readings.size())));
        qInfo("%lld ticks, %lld readings; resident memory grew by %lld kB", qint64(ticks.size()),
              qint64(readings.size()), grown);
        click(button(raw, "cmdClose"));
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), kPatience);
    }
};

QTEST_MAIN(tst_IndicatorPolling)
#include "tst_indicatorpolling.moc"
