// The weighing rules through the windows: two slip windows on one database and one indicator,
// driven by keys as an operator drives them, with questions that run the event loop as a real
// message box does; what each save stores and each print hands out.
#include "slips/scaleport.h"
#include "tests/slips/fakeindicator.h"
#include "tests/slips/slipfixture.h"

#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>

using namespace tolvane;
using namespace slipfixture;

namespace {

constexpr int kPatience = 10000;
using Delivery = FakeIndicator::Delivery;

// Identifiers start far from the slip numbers, so that a mix-up of the two shows.
constexpr qint64 kOtherVoucher = 500;

const QString kNotAnswering = "INDICATOR NOT ANSWERING";

// A stored weigh slip as the tests compare it.
struct Stored {
    QString vchNo, vehicle, kind, fromDate, fromTime, toTime;
    double gross = 0, tare = 0;
    bool operator==(const Stored&) const = default;
};
// The stored weigh slips by identifier.
using Book = std::map<qint64, Stored>;

Book bookOf(Env& env) {
    Book book;
    env.db().forEach(
        "SELECT VoucherID, VchNo, VehicleNo, GrossWt, TareWt, GrossTare, FromDate, FromTime, "
        "ToTime FROM Voucher WHERE TransactionType = 'Weight Slip'",
        {}, [&](const Row& r) {
            book[r.at(0).toLongLong()] = {SlipStore::valueText(r.at(1)),
                                          r.at(2).toString(),
                                          r.at(5).toString(),
                                          r.at(6).toString(),
                                          r.at(7).toString(),
                                          r.at(8).toString(),
                                          r.at(3).toDouble(),
                                          r.at(4).toDouble()};
            return true;
        });
    return book;
}

// A slip in one line: number, vehicle, gross, tare, latest kind, first date and time, and the
// second time when there is one.
QString lineOf(const QString& vchNo, const QString& vehicle, double gross, double tare,
               const QString& kind, const QString& date, const QString& time,
               const QString& outTime) {
    QString line =
        QStringList{vchNo, vehicle, NumberForm(gross), NumberForm(tare), kind, date, time}.join(
            ' ');
    if (!outTime.isEmpty()) line += " out " + outTime;
    return line;
}

// The stored slips in identifier order.
QStringList storedSlips(Env& env) {
    QStringList out;
    for (const auto& [id, s] : bookOf(env))
        out << lineOf(s.vchNo, s.vehicle, s.gross, s.tare, s.kind, s.fromDate, s.fromTime,
                      s.toTime);
    return out;
}

// The slip the last print handed out, as the printed page shows its date; none before a print.
QStringList printedSlips(Env& env) {
    if (!QFile::exists(env.printedPdf())) return {};
    const Row p = dbModule::Printing().query("SELECT * FROM Printing").current();
    return {lineOf(SlipStore::valueText(p.value("N1")), p.text("T2"), p.number("N2"),
                   p.number("N3"), p.text("T1"), p.text("T6"), p.text("T7"), p.text("T9"))};
}

// The settings for the indicator on port 1, and a voucher of another kind that puts the slips'
// identifiers far from their numbers.
void openTheDay(Env& env) {
    env.setOption("OT20", "Y");
    env.setOption("OT21", "1");
    addVoucher(env.db(), {{"VoucherID", kOtherVoucher}, {"TransactionType", "Receipt"}});
}

// Runs the event loop until the condition holds, bounded generously for a loaded machine.
template <class Condition>
bool eventually(Condition condition) {
    return QTest::qWaitFor(condition, kPatience);
}

ScalePort* portOf(SlipForm* w) {
    return child<ScalePort>(w, "MSComm2");
}
QLabel* header(SlipForm* w) {
    return child<QLabel>(w, "lblHeader");
}
bool reads(SlipForm* w) {
    auto* timer = w->findChild<QTimer*>("Timer2");
    return timer && timer->isActive();
}

// A returning truck's slip taken by its number: typed, then Enter.
void pickByNumber(SlipForm* w, const QString& number) {
    QLineEdit* no = box(w, "txtVchNo");
    typeInto(no, number);
    QTest::keyClick(no, Qt::Key_Return);
}

// ... or from the pending list: Space in the slip-number box, the row, Enter.
void pickFromList(SlipForm* w, const QString& number) {
    QLineEdit* no = box(w, "txtVchNo");
    no->setFocus();
    QTest::keyClick(no, Qt::Key_Space);
    auto* lv = child<QTreeWidget>(w, "lv1");
    const auto found = lv->findItems(number, Qt::MatchExactly, 0);
    QVERIFY2(!found.isEmpty(), qPrintable("not listed: " + number));
    lv->setCurrentItem(found.first());
    lv->setFocus();
    QTest::keyClick(lv, Qt::Key_Return);
}

// The other kind chosen by an arrow key in the kind box.
void pressKindArrow(SlipForm* w) {
    QComboBox* kind = combo(w, "cboGrossTare");
    kind->setFocus();
    QTest::keyClick(kind, kind->currentText() == "Gross" ? Qt::Key_Down : Qt::Key_Up);
}

QByteArray frameOf(const QString& text) {
    return text.toLatin1() + "\r\n";
}

// Answers as scripted, but like a real message box lets events run while it is open: before
// the next box is answered, whileOpen acts (the indicator changes, falls silent, sends noise)
// and waits until the windows have heard it. A box that opens meanwhile is answered at once.
class LoopingPrompter : public test::ScriptedPrompter {
public:
    std::function<void()> whileOpen;
    Answer message(const MessageRequest& r) override {
        if (whileOpen && !open_) {
            const std::function<void()> act = std::exchange(whileOpen, nullptr);
            open_ = true;
            act();
            open_ = false;
        }
        return ScriptedPrompter::message(r);
    }

private:
    bool open_ = false;
};

// Plays one step of a row: "A begin Gross", "scale bytes 012345", ... (see weighingRules_data).
class Player {
public:
    Player(Env& env, LoopingPrompter& prompts, FakeIndicator& scale, SlipForm* a, SlipForm* b)
        : env_(env), prompts_(prompts), scale_(scale), a_(a), b_(b) {}

    void play(const QString& step) {
        QStringList words = step.split(' ');
        const QString who = words.takeFirst();
        if (who == "scale") return playScale(words);
        if (who == "clock") {
            env_.clock.set(QDateTime::fromString(words.join(' '), "yyyy-MM-dd hh:mm:ss"));
            return;
        }
        if (who == "answer") {
            prompts_.answer(words.value(0) == "Yes" ? Answer::Yes : Answer::No);
            return;
        }
        if (who == "option") {
            env_.setOption(words.value(0), words.value(1));
            return;
        }
        if (who == "meanwhile") {
            // The next box, one of a save in window A, stays open until A has heard the
            // indicator's change; A's weights stay as they were when Save was pressed.
            prompts_.whileOpen = [this, words] {
                const QStringList pressed{box(a_, "txtGrossWt")->text(),
                                          box(a_, "txtTareWt")->text()};
                playScale(words.mid(1));
                const QString heard = words.value(1) == "silent" ? kNotAnswering : words.value(2);
                QTRY_COMPARE_WITH_TIMEOUT(header(a_)->text(), heard, kPatience);
                QCOMPARE(QStringList({box(a_, "txtGrossWt")->text(), box(a_, "txtTareWt")->text()}),
                         pressed);
            };
            return;
        }
        SlipForm* w = who == "A" ? a_ : b_;
        const QString what = words.takeFirst();
        const QString arg = words.join(' ');
        if (what == "begin") {
            beginSlip(w, arg);
        } else if (what == "vehicle") {
            QComboBox* v = combo(w, "cboVehicleNo");
            v->setFocus();
            v->lineEdit()->selectAll();
            QTest::keyClicks(v, arg);
        } else if (what == "type") {
            typeInto(box(w, qPrintable(weightBox(words.value(0)))), words.value(1));
        } else if (what == "await") {
            const QString expected = words.value(1) == "-" ? QString() : words.value(1);
            QLineEdit* b = box(w, qPrintable(weightBox(words.value(0))));
            QTRY_COMPARE_WITH_TIMEOUT(b->text(), expected, kPatience);
        } else if (what == "header") {
            QTRY_COMPARE_WITH_TIMEOUT(header(w)->text(), arg, kPatience);
        } else if (what == "enter") {
            QLineEdit* no = box(w, "txtVchNo");
            no->setFocus();
            QTest::keyClick(no, Qt::Key_Return);
        } else if (what == "number") {
            pickByNumber(w, arg);
        } else if (what == "slipno") {
            typeInto(box(w, "txtVchNo"), arg);
        } else if (what == "list") {
            pickFromList(w, arg);
        } else if (what == "arrow") {
            pressKindArrow(w);
        } else if (what == "open") {
            QVERIFY(w->ModifyFields(arg.toDouble()));
        } else if (what == "nav") {
            click(button(w, qPrintable("cmd" + arg)));
        } else if (what == "print") {
            click(button(w, "cmdPrint"));
        } else if (what == "save") {
            save(w);
        } else {
            QFAIL(qPrintable("unknown step: " + step));
        }
        QCoreApplication::processEvents();
    }

private:
    static QString weightBox(const QString& kind) {
        return kind == "gross" ? "txtGrossWt" : "txtTareWt";
    }
    void playScale(const QStringList& words) {
        const QString how = words.value(0);
        if (how == "silent") {
            scale_.stall();
            return;
        }
        const Delivery d = how == "bytes"   ? Delivery::Bytes
                           : how == "split" ? Delivery::Split
                                            : Delivery::Whole;
        scale_.stream(frameOf(words.value(1)), 50, d);
    }

    Env& env_;
    LoopingPrompter& prompts_;
    FakeIndicator& scale_;
    SlipForm* a_;
    SlipForm* b_;
};

QString describe(const Stored& s) {
    return lineOf(s.vchNo, s.vehicle, s.gross, s.tare, s.kind, s.fromDate, s.fromTime, s.toTime);
}

// What the operator of one window is doing, as the operator knows it.
struct Desk {
    SlipForm* w = nullptr;
    bool automatic = false;
    enum Mode { Idle, New, Picked, Shown } mode = Idle;
    QString kind;     // the weighing taken: a new slip's chosen kind, a pick's missing one
    QString truck;    // the vehicle of a new slip
    qint64 slip = 0;  // the slip picked or shown
    bool withoutEnter = false;  // a new slip begun by typing its number into a cleared window
    QDateTime begunAt;          // when a new slip was begun by Enter in Gross/Tare
    QString typedOver;          // a number typed over a picked slip's own, not looked up
};

// A long working day over two slip windows and one indicator, played at random. Every box the
// windows show lets events run as a real one does, and the indicator may change, fall silent
// or send noise meanwhile. After every save and every print: the stored slip is what the
// operator saw when pressing the button, and what its questions named; a weighing is stored
// only with a weight the indicator sent as one (or the operator typed), never 0; a picked slip
// keeps its first weight and its number; every slip keeps the date and time of its first
// weighing; and a print hands out the stored slip, only while the window shows it so.
class OperatorDay {
public:
    OperatorDay(Env& env, LoopingPrompter& prompts, FakeIndicator& scale, SlipForm* a, SlipForm* b,
                bool bAutomatic)
        : env_(env), prompts_(prompts), scale_(scale), rng_(20240305) {
        desks_[0].w = a;
        desks_[0].automatic = true;
        desks_[1].w = b;
        desks_[1].automatic = bAutomatic;
        for (const Desk& d : desks_)
            QObject::connect(d.w, &SlipForm::printRequested, [this] { ++printsStarted_; });
    }

    // What the day reached, so that a run that missed a route is seen.
    struct Reached {
        int saves = 0, completed = 0, refused = 0, tareAsked = 0, usedAsked = 0, renumbered = 0,
            withoutEnter = 0, printedAfterSave = 0, printedOnShow = 0, unsavedPrints = 0,
            lookupsInVain = 0, numbersTypedOver = 0, keptWeights = 0, leavesAsked = 0,
            leftAndKept = 0, disturbed = 0, noise = 0, pastMidnight = 0;
    } reached;

    // One step; the caller stops at the first failed check.
    void step(int n) {
        env_.clock.advanceSecs(rng_.bounded(30));
        Desk& d = desks_[rng_.bounded(2)];
        where_ =
            QString("step %1 in the %2 window").arg(n).arg(d.automatic ? "automatic" : "manual");
        // What an operator does next, by what the window holds: b begin a slip, w begin one by
        // typing its number, g weigh, s save, r print, p pick a pending slip, l open or navigate,
        // k switch the kind, n type a number after a pick, t type over a picked slip's stored
        // weight, e Enter over the number, i the indicator changes, c the clock moves on.
        static const char* const plans[] = {
            "bbwwwppllicr",       // Idle: cleared for the next truck
            "ggsssssklrrepbic",   // New: a slip begun
            "ggsssrrnnnttlkiec",  // Picked: a second weighing
            "rrrssbbplliec",      // Shown: a stored slip on show
        };
        const QByteArray plan = plans[d.mode];
        const char act = plan.at(int(rng_.bounded(quint32(plan.size()))));
        switch (act) {
            case 'b':
                begin(d);
                break;
            case 'w':
                beginWithoutEnter(d);
                break;
            case 'g':
                weigh(d);
                break;
            case 's':
                save(d);
                break;
            case 'r':
                print(d);
                break;
            case 'p':
                pick(d);
                break;
            case 'l':
                look(d);
                break;
            case 'k':
                switchKind(d);
                break;
            case 'n':
                numberAfterPick(d);
                break;
            case 't':
                typeOverKeptWeight(d);
                break;
            case 'e':
                enterOverNumber(d);
                break;
            case 'i':
                indicator();
                break;
            case 'c':
                laterInTheDay();
                break;
        }
        if (QTest::currentTestFailed()) return;
        QVERIFY2(prompts_.asked().isEmpty(),
                 qPrintable(where_ + ": " + prompts_.messageTexts().join(" | ")));
    }
    void end() { scale_.stall(); }
    const QString& where() const { return where_; }

private:
    static QString text(SlipForm* w, const char* name) { return box(w, name)->text(); }
    static const char* weightBox(const QString& kind) {
        return kind == "Gross" ? "txtGrossWt" : "txtTareWt";
    }
    static QString otherKind(const QString& kind) { return kind == "Gross" ? "Tare" : "Gross"; }
    QString timeText(const Desk& d, const QDateTime& t) const {
        return QLocale::c().toString(t.time(), d.automatic ? "hh:mm AP" : "hh:mm:ss AP");
    }
    bool onShowElsewhere(const Desk& d, qint64 id) const {
        const Desk& other = &d == &desks_[0] ? desks_[1] : desks_[0];
        return (other.mode == Desk::Picked || other.mode == Desk::Shown) && other.slip == id;
    }
    void newTruck(Desk& d) {
        d.truck = QString("TRK-%1").arg(++trucks_, 3, 10, QChar('0'));
        combo(d.w, "cboVehicleNo")->setEditText(d.truck);
    }
    // A weight of the kind's range; now and then one of any range, as when the wrong truck
    // stands on the platform or a digit is mistyped.
    int weightOf(const QString& kind) {
        if (kind == "Tare" && rng_.bounded(3)) return 5000 + int(rng_.bounded(10000));
        if (kind == "Gross" && rng_.bounded(3)) return 20000 + int(rng_.bounded(20000));
        return 5000 + int(rng_.bounded(35000));
    }
    // The windows whose indicator polling runs.
    QList<Desk*> readers() {
        QList<Desk*> out;
        for (Desk& d : desks_)
            if (d.automatic && reads(d.w)) out << &d;
        return out;
    }

    // The indicator sends a weight (its frames whole, byte by byte or in two pieces, now and
    // then behind a noise frame), falls silent, or sends only noise; returns once every window
    // reading it has heard that. The frame of a weight sent is kept in sentFrame_.
    enum class Line { Weight, Silent, Noise };
    void send(Line line, const QString& kind = QString()) {
        const QList<Desk*> heard = readers();
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (Desk* r : heard) {
            ScalePort* port = portOf(r->w);
            if (line == Line::Weight)
                spies << std::make_shared<QSignalSpy>(port, &ScalePort::inputArrived);
            else if (line == Line::Silent)
                spies << std::make_shared<QSignalSpy>(port, &ScalePort::waitExpired);
            else
                spies << std::make_shared<QSignalSpy>(port, &ScalePort::noWeightArrived);
        }
        static const QStringList noise = {"5#@!x",
                                          "0007@!",
                                          "ST,GS,+0025001kg",
                                          "12.5.3",
                                          "\x02"
                                          "001250",
                                          "+ kg"};
        QString& frame = sentFrame_;
        frame.clear();
        if (line == Line::Silent) {
            scale_.stall();
        } else if (line == Line::Noise) {
            ++reached.noise;
            scale_.stream(frameOf(noise.at(int(rng_.bounded(quint32(noise.size()))))), 15);
        } else {
            const int weight = weightOf(kind);
            frame = QString("%1").arg(weight, 6, 10, QChar('0'));
            sent_ << double(weight);
            const Delivery how = Delivery(rng_.bounded(3));
            // A noisy line: a frame of noise before each weight, in the same piece.
            const QString before = rng_.bounded(4) == 0
                                       ? noise.at(int(rng_.bounded(quint32(noise.size())))) + "\r\n"
                                       : QString();
            scale_.stream(frameOf(before + frame), how == Delivery::Whole ? 15 : 50, how);
        }
        silent_ = line != Line::Weight;
        for (const auto& spy : std::as_const(spies)) {
            QVERIFY2(eventually([&] {
                         if (line != Line::Weight) return !spy->isEmpty();
                         return std::any_of(
                             spy->cbegin(), spy->cend(),
                             [&](const QList<QVariant>& a) { return a.at(0) == frame; });
                     }),
                     qPrintable(where_ + ": not heard"));
        }
        // The box being weighed shows a weight the indicator sent, or none (a pick shows its
        // stored 0 until the first reading); never noise.
        for (const Desk& d : desks_) {
            if (!d.automatic || (d.mode != Desk::New && d.mode != Desk::Picked)) continue;
            const QString shown = text(d.w, weightBox(d.kind));
            QVERIFY2(Val(shown) == 0 || sent_.contains(Val(shown)),
                     qPrintable(where_ + ": " + shown));
        }
    }
    // While the next box is open the indicator changes, falls silent or sends noise, and the
    // windows reading it hear that before the box is answered; or nothing happens. The box of a
    // save: the saving window's weights stay as they were when Save was pressed.
    void disturbWhileOpen(const Desk* saving = nullptr) {
        // Drawn whatever happens, so that the day's course depends on the seed alone as far as
        // it can.
        const quint32 r = rng_.bounded(16);
        if (readers().isEmpty() || r < 3) return;
        const Line line = r < 11 ? Line::Weight : r < 15 ? Line::Noise : Line::Silent;
        QStringList pressed;
        if (saving) pressed << text(saving->w, "txtGrossWt") << text(saving->w, "txtTareWt");
        prompts_.whileOpen = [this, line, saving, pressed] {
            ++reached.disturbed;
            send(line);
            if (saving)
                QVERIFY2(QStringList({text(saving->w, "txtGrossWt"),
                                      text(saving->w, "txtTareWt")}) == pressed,
                         qPrintable(where_ + ": the weights changed during the save"));
        };
    }
    // The boxes of one action, in order, each with its answer; the day checks what was asked.
    void expectBoxes(const QList<std::pair<QString, Answer>>& boxes) {
        for (const auto& [text, answer] : boxes) prompts_.answer(answer);
        expected_.clear();
        for (const auto& [text, answer] : boxes) expected_ << text;
    }
    void checkBoxes() {
        prompts_.whileOpen = nullptr;
        QVERIFY2(prompts_.messageTexts() == expected_,
                 qPrintable(where_ + ": " + prompts_.messageTexts().join(" | ") + " instead of " +
                            expected_.join(" | ")));
        prompts_.clear();
    }

    // The slip the last print handed out is the slip stored, value for value.
    void checkPrinted(qint64 id) {
        const Row stored = env_.row(id);
        Recordset staged = dbModule::Printing().query("SELECT * FROM Printing");
        QCOMPARE(staged.recordCount(), 1);
        const Row p = staged.current();
        const QString dmy = "dd-MM-yyyy";
        const auto date = [&](const char* field) {
            return storedToDateTime(stored.value(field)).date().toString(dmy);
        };
        const QList<std::pair<const char*, const char*>> numbers = {{"N1", "VchNo"},
                                                                    {"N2", "GrossWt"},
                                                                    {"N3", "TareWt"},
                                                                    {"N4", "BagsWt"},
                                                                    {"N10", "NetWt"}};
        for (const auto& [printed, field] : numbers)
            QVERIFY2(p.number(printed) == stored.number(field),
                     qPrintable(where_ + ": " + printed + " " + p.text(printed)));
        const QList<std::pair<const char*, const char*>> texts = {
            {"T1", "GrossTare"}, {"T2", "VehicleNo"}, {"T7", "FromTime"}, {"T9", "ToTime"}};
        for (const auto& [printed, field] : texts)
            QVERIFY2(p.text(printed) == stored.text(field),
                     qPrintable(where_ + ": " + printed + " " + p.text(printed)));
        QCOMPARE(p.text("T6"), date("FromDate"));
        // A slip still pending has had no second weighing: none is printed.
        const bool pending = stored.number("GrossWt") == 0 || stored.number("TareWt") == 0;
        QCOMPARE(p.text("T8"), pending ? QString() : date("ToDate"));
        const QString page = test::PdfText(env_.printedPdf());
        QVERIFY2(page.contains("Slip No. " + SlipStore::valueText(stored.value("VchNo"))) &&
                     page.contains(stored.text("VehicleNo")),
                 qPrintable(where_ + ": " + page));
    }

    // A truck drives on: a new slip of either kind, begun by Enter in Gross/Tare.
    void begin(Desk& d) {
        const QString kind = rng_.bounded(2) ? "Gross" : "Tare";
        beginSlip(d.w, kind);
        d = {d.w, d.automatic, Desk::New, kind, {}, 0, false, env_.clock.now(), {}};
        newTruck(d);
        QCOMPARE(text(d.w, "txtVoucherID"), QString());
        if (rng_.bounded(4)) weigh(d);
    }
    // A number typed into a cleared window, and then the truck: a slip begun without Enter in
    // Gross/Tare. Now and then a number another slip holds.
    void beginWithoutEnter(Desk& d) {
        if (d.mode != Desk::Idle) return;
        const Book book = bookOf(env_);
        qint64 highest = 0;
        for (const auto& [id, st] : book) highest = std::max(highest, st.vchNo.toLongLong());
        QString number = QString::number(highest + 1 + rng_.bounded(3));
        if (!book.empty() && rng_.bounded(2) == 0) {
            auto it = book.begin();
            std::advance(it, rng_.bounded(quint32(book.size())));
            number = it->second.vchNo;
        }
        typeInto(box(d.w, "txtVchNo"), number);
        const QString kind = combo(d.w, "cboGrossTare")->currentText();
        d = {d.w, d.automatic, Desk::New, kind, {}, 0, true, {}, {}};
        newTruck(d);
        weigh(d);
    }
    // The weight of the weighing the operator began: read, or typed in the manual window. A
    // slip begun without Enter takes no reading.
    void weigh(Desk& d) {
        if (d.mode != Desk::New && d.mode != Desk::Picked) return;
        if (d.automatic) {
            if (d.withoutEnter) return;
            send(Line::Weight, d.kind);
            QVERIFY2(eventually([&] { return text(d.w, weightBox(d.kind)) == sentFrame_; }),
                     qPrintable(where_ + ": " + text(d.w, weightBox(d.kind))));
            return;
        }
        typeInto(box(d.w, weightBox(d.kind)),
                 rng_.bounded(8) ? QString::number(weightOf(d.kind)) : "0");
    }
    // Another truck on the platform, none, or a noisy line.
    void indicator() {
        const quint32 r = rng_.bounded(6);
        if (r == 0 && !silent_) {
            // A reading gives up after its bound and forgets the weight, in every window.
            send(Line::Silent);
            for (Desk* reader : readers())
                QVERIFY2(eventually([&] { return header(reader->w)->text() == kNotAnswering; }),
                         qPrintable(where_ + ": " + header(reader->w)->text()));
        } else if (r == 1) {
            send(Line::Noise);
        } else {
            send(Line::Weight);
        }
    }
    // The other kind chosen, by an arrow key.
    void switchKind(Desk& d) {
        pressKindArrow(d.w);
        const QString now = combo(d.w, "cboGrossTare")->currentText();
        if (d.mode == Desk::New) {
            d.kind = now;
            if (d.automatic && !d.withoutEnter)
                QCOMPARE(text(d.w, weightBox(otherKind(now))), QString());
        } else if (d.mode == Desk::Picked) {
            // The pick ends: a new slip of the chosen kind, for another truck.
            QCOMPARE(text(d.w, "txtVoucherID"), QString());
            QVERIFY(!text(d.w, "txtVchNo").isEmpty());
            d = {d.w, d.automatic, Desk::New, now, {}, 0, false, env_.clock.now(), {}};
            newTruck(d);
        }
    }
    // A returning truck: its pending slip picked by number or from the list.
    void pick(Desk& d) {
        QList<qint64> pending;
        for (const auto& [id, st] : bookOf(env_))
            if ((st.gross == 0 || st.tare == 0) && !onShowElsewhere(d, id)) pending << id;
        if (pending.isEmpty()) return;
        const qint64 id = pending.at(int(rng_.bounded(quint32(pending.size()))));
        const Stored st = bookOf(env_).at(id);
        // The lookup finds a slip whose latest weighing is of the other kind.
        if (st.kind == combo(d.w, "cboGrossTare")->currentText()) switchKind(d);
        if (QTest::currentTestFailed()) return;
        if (rng_.bounded(2))
            pickByNumber(d.w, st.vchNo);
        else
            pickFromList(d.w, st.vchNo);
        if (QTest::currentTestFailed()) return;
        QCoreApplication::processEvents();
        QCOMPARE(text(d.w, "txtVoucherID"), QString::number(id));
        d = {d.w, d.automatic, Desk::Picked, st.gross == 0 ? "Gross" : "Tare", {}, id, false,
             {},  {}};
        if (rng_.bounded(4)) weigh(d);
    }
    // Whether the slip on show has entries not saved, as the operator sees them.
    bool unsaved(const Desk& d) const {
        if (d.mode == Desk::New) return true;  // its truck at least
        if (d.mode != Desk::Picked) return false;
        return !d.typedOver.isEmpty() || Val(text(d.w, weightBox(d.kind))) != 0;
    }
    // A slip opened to look at: from the statement, or by a navigation button, which leaves a
    // slip not saved only once the operator agrees.
    void look(Desk& d) {
        const Book book = bookOf(env_);
        if (book.empty()) return;
        if (rng_.bounded(3) == 0) {
            auto it = book.begin();
            std::advance(it, rng_.bounded(quint32(book.size())));
            if (onShowElsewhere(d, it->first)) return;
            QVERIFY(d.w->ModifyFields(double(it->first)));
            d = {d.w, d.automatic, Desk::Shown, {}, {}, it->first, false, {}, {}};
            return;
        }
        const SlipStore::Step step = SlipStore::Step(rng_.bounded(4));
        static const char* const buttons[] = {"cmdFirst", "cmdPrev", "cmdNext", "cmdLast"};
        std::optional<SlipStore::SlipPlace> from;
        if (const auto shown =
                SlipStore::company().storedSlip(text(d.w, "txtVoucherID").toLongLong()))
            from = SlipStore::placeOf(*shown);
        Recordset found = SlipStore::company().stepSlip(step, from);
        const qint64 target = found.eof() ? 0 : found.value("VoucherID").toLongLong();
        if (target && onShowElsewhere(d, target)) return;
        const QString before = text(d.w, "txtVoucherID"), number = text(d.w, "txtVchNo");
        const bool asks = target && unsaved(d);
        const bool leaveIfAsked = rng_.bounded(2);
        const bool leave = !asks || leaveIfAsked;
        if (!target) {
            expectBoxes({{"No More Records", Answer::Ok}});
        } else if (asks) {
            ++reached.leavesAsked;
            const QString question =
                d.mode == Desk::New
                    ? QString("Slip No. %1 is not saved. Leave it and show another slip?")
                          .arg(number)
                    : QString(
                          "The changes to Slip No. %1 are not saved. Leave them and show "
                          "another slip?")
                          .arg(bookOf(env_).at(d.slip).vchNo);
            expectBoxes({{question, leave ? Answer::Yes : Answer::No}});
            disturbWhileOpen();
        } else {
            expectBoxes({});
        }
        // A press by the mouse, or Enter on the focused button.
        QPushButton* pressed = button(d.w, buttons[int(step)]);
        if (rng_.bounded(2)) {
            click(pressed);
        } else {
            QApplication::setActiveWindow(d.w);
            pressed->setFocus();
            QTest::keyClick(pressed, Qt::Key_Return);
        }
        checkBoxes();
        if (QTest::currentTestFailed()) return;
        if (target && leave) {
            QCOMPARE(text(d.w, "txtVoucherID"), QString::number(target));
            d = {d.w, d.automatic, Desk::Shown, {}, {}, target, false, {}, {}};
        } else {
            if (target) ++reached.leftAndKept;
            QCOMPARE(text(d.w, "txtVoucherID"), before);
            QCOMPARE(text(d.w, "txtVchNo"), number);
        }
    }
    // Enter over the slip number on show moves on and loads nothing.
    void enterOverNumber(Desk& d) {
        if (d.withoutEnter || !d.typedOver.isEmpty()) return;
        const QString before = text(d.w, "txtVoucherID"), number = text(d.w, "txtVchNo");
        QLineEdit* no = box(d.w, "txtVchNo");
        no->setFocus();
        QTest::keyClick(no, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(text(d.w, "txtVoucherID"), before);
        QCOMPARE(text(d.w, "txtVchNo"), number);
    }
    // After a pick, a number that finds no pending slip of this kind: looked up with Enter,
    // it is told and the picked slip keeps its number; typed without Enter, the next Save
    // refuses it.
    void numberAfterPick(Desk& d) {
        if (d.mode != Desk::Picked) return;
        const Book book = bookOf(env_);
        const QString chosen = combo(d.w, "cboGrossTare")->currentText();
        const QString own = book.at(d.slip).vchNo;
        QStringList numbers{QString::number(100000 + rng_.bounded(1000))};
        for (const auto& [id, st] : book) numbers << st.vchNo;
        const QString number = numbers.at(int(rng_.bounded(quint32(numbers.size()))));
        for (const auto& [id, st] : book)
            if (st.vchNo == number && (st.gross == 0 || st.tare == 0) && st.kind != chosen)
                return;  // a slip it would find
        if (rng_.bounded(2) == 0) {
            typeInto(box(d.w, "txtVchNo"), number);
            d.typedOver = number == own ? QString() : number;
            if (!d.typedOver.isEmpty()) ++reached.numbersTypedOver;
            return;
        }
        ++reached.lookupsInVain;
        expectBoxes(
            {{QString("No pending slip No. %1 is waiting for a %2 weighing.").arg(number, chosen),
              Answer::Ok}});
        disturbWhileOpen();
        pickByNumber(d.w, number);
        checkBoxes();
        QCOMPARE(text(d.w, "txtVchNo"), own);
        QCOMPARE(text(d.w, "txtVoucherID"), QString::number(d.slip));
        d.typedOver.clear();
    }
    // In the manual window, typing over a picked slip's stored weight changes nothing.
    void typeOverKeptWeight(Desk& d) {
        if (d.automatic || d.mode != Desk::Picked) return;
        QLineEdit* kept = box(d.w, weightBox(otherKind(d.kind)));
        const QString before = kept->text();
        typeInto(kept, QString::number(weightOf(otherKind(d.kind))));
        QCOMPARE(kept->text(), before);
        ++reached.keptWeights;
    }
    // The day goes on; now and then it is just before midnight.
    void laterInTheDay() {
        const QDateTime now = env_.clock.now();
        if (rng_.bounded(4) == 0 && now.time() < QTime(23, 59, 30)) {
            env_.clock.set(QDateTime(now.date(), QTime(23, 59, 30)));
            ++reached.pastMidnight;
        } else {
            env_.clock.advanceSecs(60 + rng_.bounded(3600));
        }
    }

    // Print, before a save or after one: a stored slip on show prints as stored, and only
    // while the window shows it so.
    void print(Desk& d) {
        QFile::remove(env_.printedPdf());
        const int started = printsStarted_;
        QPushButton* cmdPrint = button(d.w, "cmdPrint");
        if (d.mode != Desk::Shown && d.mode != Desk::Picked) {
            // Nothing stored is on show: the button does nothing.
            QVERIFY2(!cmdPrint->isEnabled(), qPrintable(where_));
            click(cmdPrint);
            QCOMPARE(printsStarted_, started);
            return;
        }
        const bool yes = rng_.bounded(3);
        const bool notSaved = unsaved(d);
        if (notSaved) {
            ++reached.unsavedPrints;
            expectBoxes({{QString("Slip No. %1 has changes that are not saved: nothing was "
                                  "printed. Save the slip, then print it.")
                              .arg(bookOf(env_).at(d.slip).vchNo),
                          Answer::Ok}});
        } else {
            expectBoxes({{"Do you wish to print Slip", yes ? Answer::Yes : Answer::No}});
        }
        disturbWhileOpen();
        click(cmdPrint);
        checkBoxes();
        if (QTest::currentTestFailed()) return;
        QCOMPARE(printsStarted_ - started, notSaved || !yes ? 0 : 1);
        if (notSaved || !yes) return;
        ++reached.printedOnShow;
        checkPrinted(d.slip);
    }

    // Save: what the operator sees when pressing it is what is asked about, stored and printed.
    void save(Desk& d) {
        if (d.mode == Desk::Idle) return;
        SlipForm* w = d.w;
        const Book before = bookOf(env_);
        const QString vchNo = text(w, "txtVchNo");
        const double gross = Val(text(w, "txtGrossWt")), tare = Val(text(w, "txtTareWt"));
        const QString vehicle = combo(w, "cboVehicleNo")->currentText();
        const QString outTime = w->ToTimeText();
        const QDateTime now = env_.clock.now();
        const bool weighs = d.mode == Desk::New || d.mode == Desk::Picked;
        const double weight = d.kind == "Gross" ? gross : tare;
        const bool complete = gross != 0 && tare != 0;
        const bool yesToTare = rng_.bounded(2), yesToUsed = rng_.bounded(2),
                   yesToPrint = rng_.bounded(2);
        QList<std::pair<QString, Answer>> boxes;
        bool stores = true, renumbered = false, printed = false;
        if (weighs && weight == 0) {
            boxes << std::pair{
                QString("%1 Wt. is empty: weigh the vehicle before saving.").arg(d.kind),
                Answer::Ok};
            stores = false;
            ++reached.refused;
        } else if (d.mode == Desk::Picked && !d.typedOver.isEmpty()) {
            const QString own = before.at(d.slip).vchNo;
            boxes << std::pair{
                QString("Slip No. %1 is being weighed, but Slip No. shows %2: nothing "
                        "was saved.\rPress Enter in Slip No. to look up %2, or type "
                        "%1 again.")
                    .arg(own, d.typedOver),
                Answer::Ok};
            stores = false;
        } else {
            if (complete && tare > gross) {
                stores = yesToTare;
                boxes << std::pair{QString("Tare Wt. %1 is more than Gross Wt. %2.\rSave this slip "
                                           "anyway?")
                                       .arg(NumberForm(tare), NumberForm(gross)),
                                   stores ? Answer::Yes : Answer::No};
                ++reached.tareAsked;
            }
            if (stores && d.mode == Desk::New && d.withoutEnter) {
                // The first slip of the number in the slip order names it.
                for (const auto& [id, st] : before) {
                    if (st.vchNo != vchNo) continue;
                    stores = yesToUsed;
                    boxes << std::pair{
                        QString("Slip No. %1 is already used by another slip (vehicle %2, date "
                                "%3). Save this one as a second Slip No. %1?")
                            .arg(vchNo, st.vehicle,
                                 QLocale().toString(QDate::fromString(st.fromDate, "yyyy-MM-dd"),
                                                    QLocale::ShortFormat)),
                        stores ? Answer::Yes : Answer::No};
                    ++reached.usedAsked;
                    break;
                }
            }
            if (stores && d.mode == Desk::New && !d.withoutEnter) {
                qint64 highest = 0;
                for (const auto& [id, st] : before) {
                    renumbered = renumbered || st.vchNo == vchNo;
                    highest = std::max(highest, st.vchNo.toLongLong());
                }
                if (renumbered) {
                    ++reached.renumbered;
                    boxes << std::pair{QString("Slip No. %1 was saved meanwhile for another slip."
                                               "\rThis slip is saved as Slip No. %2.")
                                           .arg(vchNo)
                                           .arg(highest + 1),
                                       Answer::Ok};
                }
            }
            if (stores) {
                printed = yesToPrint;
                boxes << std::pair{QString("Do you wish to print Slip"),
                                   printed ? Answer::Yes : Answer::No};
            }
        }
        expectBoxes(boxes);
        disturbWhileOpen(&d);
        QFile::remove(env_.printedPdf());
        click(button(w, "cmdSave"));
        QCoreApplication::processEvents();
        checkBoxes();
        if (QTest::currentTestFailed()) return;

        const Book after = bookOf(env_);
        Book changed, added;
        for (const auto& [id, st] : after) {
            const auto was = before.find(id);
            if (was == before.end())
                added[id] = st;
            else if (!(was->second == st))
                changed[id] = st;
        }
        QVERIFY2(before.size() + added.size() == after.size(),
                 qPrintable(where_ + ": a slip went"));
        if (!stores) {
            QVERIFY2(changed.empty() && added.empty(),
                     qPrintable(where_ + ": stored after a refusal"));
            // Told that the automatic window took no weight, its operator begins the slip
            // with Enter in Gross/Tare.
            if (d.automatic && d.withoutEnter && weight == 0) begin(d);
            return;
        }
        ++reached.saves;
        qint64 id = d.slip;
        if (d.mode == Desk::New) {
            // The slip as it stood when Save was pressed, dated when it was first weighed.
            QVERIFY2(changed.empty() && added.size() == 1,
                     qPrintable(where_ + ": not one new slip"));
            const Stored& st = added.begin()->second;
            id = added.begin()->first;
            QVERIFY2(QString::number(id) != st.vchNo, qPrintable(where_));
            if (renumbered)
                QVERIFY(st.vchNo != vchNo);
            else
                QCOMPARE(st.vchNo, vchNo);
            QCOMPARE(st.vehicle, vehicle);
            QCOMPARE(st.vehicle, d.truck);
            QCOMPARE(st.kind, d.kind);
            QCOMPARE(st.gross, gross);
            QCOMPARE(st.tare, tare);
            const QDateTime weighed = d.withoutEnter ? now : d.begunAt;
            QCOMPARE(st.fromDate, weighed.date().toString("yyyy-MM-dd"));
            QCOMPARE(st.fromTime, timeText(d, weighed));
            QCOMPARE(st.toTime, complete ? outTime : QString());
            firstWeighed_[id] = {st.fromDate, st.fromTime};
            if (d.withoutEnter) ++reached.withoutEnter;
        } else {
            QVERIFY2(added.empty(), qPrintable(where_ + ": a slip added"));
            QVERIFY2(changed.size() <= 1 && (changed.empty() || changed.begin()->first == d.slip),
                     qPrintable(where_ + ": another slip changed"));
            const Stored& was = before.at(d.slip);
            const Stored& st = after.at(d.slip);
            if (d.mode == Desk::Shown) {
                // Only shown, not weighed: it stays as stored.
                QVERIFY2(st == was,
                         qPrintable(where_ + ": " + describe(was) + " became " + describe(st)));
            } else {
                // The missing weight taken as it stood; the first weight and the number kept.
                ++reached.completed;
                QCOMPARE(st.vchNo, was.vchNo);
                QCOMPARE(st.gross, d.kind == "Gross" ? gross : was.gross);
                QCOMPARE(st.tare, d.kind == "Tare" ? tare : was.tare);
                QCOMPARE(st.kind, d.kind);
                QCOMPARE(st.vehicle, was.vehicle);
                QCOMPARE(st.toTime, complete ? outTime : was.toTime);
            }
        }
        if (d.automatic && weighs)
            QVERIFY2(sent_.contains(weight), qPrintable(where_ + ": " + NumberForm(weight)));
        if (weighs) QVERIFY2(weight != 0, qPrintable(where_));
        // Every slip keeps the date and time of its first weighing.
        for (const auto& [sid, st] : after)
            QVERIFY2(firstWeighed_.at(sid) == std::pair(st.fromDate, st.fromTime),
                     qPrintable(where_ + ": " + describe(st)));
        QCOMPARE(QFile::exists(env_.printedPdf()), printed);
        if (printed) {
            ++reached.printedAfterSave;
            checkPrinted(id);
        }
        d = {d.w, d.automatic, Desk::Idle, {}, {}, 0, false, {}, {}};
        QCOMPARE(text(w, "txtVoucherID"), QString());
    }

    Env& env_;
    LoopingPrompter& prompts_;
    FakeIndicator& scale_;
    QRandomGenerator rng_;
    Desk desks_[2];
    QString where_;
    QStringList expected_;
    QString sentFrame_;
    int trucks_ = 0;
    int printsStarted_ = 0;
    bool silent_ = true;
    QSet<double> sent_;  // every weight the indicator sent as one
    std::map<qint64, std::pair<QString, QString>> firstWeighed_;  // date and time by slip
};

}  // namespace

class tst_WeighingWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // Each row plays steps on window A (automatic) and window B (automatic or manual) over one
    // indicator, then compares the stored slips, the boxes shown and the slip printed last. The
    // fixture's day is 2024-03-05, 09:05:30.
    void weighingRules_data() {
        QTest::addColumn<QString>("second");  // the kind of window B
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("printed");  // the slip of the last print
        const QString renumbered =
            "Slip No. 1 was saved meanwhile for another slip.\rThis slip is saved as Slip No. 2.";
        const QString noGross = "Gross Wt. is empty: weigh the vehicle before saving.";
        const QString noTare = "Tare Wt. is empty: weigh the vehicle before saving.";

        QTest::newRow("Enter over a proposed number taken meanwhile loads nothing")
            << kAuto
            << QStringList{"A begin Tare",
                           "B begin Gross",
                           "scale whole 024500",
                           "A await tare 024500",
                           "B await gross 024500",
                           "B vehicle TRK-B",
                           "B save",
                           "A enter",
                           "A vehicle TRK-A",
                           "A save"}
            << QStringList{"1 TRK-B 24500 0 Gross 2024-03-05 09:05 AM",
                           "2 TRK-A 0 24500 Tare 2024-03-05 09:05 AM"}
            << QStringList{renumbered} << QStringList{};
        QTest::newRow("a typed number loads the pending slip")
            << kAuto << QStringList{"B begin Gross",
                                    "scale whole 024500",
                                    "B await gross 024500",
                                    "B vehicle TRK-B",
                                    "B save",
                                    "A begin Tare",
                                    "A number 1",
                                    "scale whole 009000",
                                    "A await tare 009000",
                                    "A save"}
            << QStringList{"1 TRK-B 24500 9000 Tare 2024-03-05 09:05 AM out 09:05 AM"}
            << QStringList{} << QStringList{};
        QTest::newRow("a kind switched after a pick begins a new slip")
            << kAuto
            << QStringList{"B begin Gross",
                           "scale whole 024500",
                           "B await gross 024500",
                           "B vehicle TRK-B",
                           "B save",
                           "A begin Tare",
                           "A number 1",
                           "A arrow",
                           "scale whole 009000",
                           "A await gross 009000",
                           "A vehicle TRK-A",
                           "A save"}
            << QStringList{"1 TRK-B 24500 0 Gross 2024-03-05 09:05 AM",
                           "2 TRK-A 9000 0 Gross 2024-03-05 09:05 AM"}
            << QStringList{} << QStringList{};
        QTest::newRow("a kind switched after a pick from the list")
            << kAuto
            << QStringList{"B begin Tare",
                           "scale whole 009000",
                           "B await tare 009000",
                           "B vehicle TRK-B",
                           "B save",
                           "A begin Gross",
                           "A list 1",
                           "A arrow",
                           "scale whole 024500",
                           "A await tare 024500",
                           "A save"}
            << QStringList{"1 TRK-B 0 9000 Tare 2024-03-05 09:05 AM",
                           "2  0 24500 Tare 2024-03-05 09:05 AM"}
            << QStringList{} << QStringList{};
        QTest::newRow("indicator silent, then Save")
            << kAuto << QStringList{"A begin Gross", "scale whole 024500", "A await gross 024500",
                                    "scale silent",  "A await gross -",    "A save"}
            << QStringList{} << QStringList{noGross} << QStringList{};
        QTest::newRow("picked, indicator silent, then Save")
            << kAuto
            << QStringList{"B begin Gross",
                           "scale whole 024500",
                           "B await gross 024500",
                           "B save",
                           "scale silent",
                           "A begin Tare",
                           "A list 1",
                           "A save"}
            << QStringList{"1  24500 0 Gross 2024-03-05 09:05 AM"} << QStringList{noTare}
            << QStringList{};
        QTest::newRow("manual second weighing left 0")
            << kManual << QStringList{"A begin Gross",
                                      "scale whole 024500",
                                      "A await gross 024500",
                                      "A vehicle TRK-A",
                                      "A save",
                                      "B begin Tare",
                                      "B number 1",
                                      "B save"}
            << QStringList{"1 TRK-A 24500 0 Gross 2024-03-05 09:05 AM"} << QStringList{noTare}
            << QStringList{};
        QTest::newRow("manual new slip without a weight")
            << kManual << QStringList{"B begin Gross", "B vehicle TRK-B", "B save"} << QStringList{}
            << QStringList{noGross} << QStringList{};
        QTest::newRow("manual second weighing typed")
            << kManual
            << QStringList{"A begin Gross", "scale whole 024500", "A await gross 024500", "A save",
                           "B begin Tare",  "B number 1",         "B type tare 9000",     "B save"}
            << QStringList{"1  24500 9000 Tare 2024-03-05 09:05 AM out 09:05:30 AM"}
            << QStringList{} << QStringList{};
        for (const auto& [name, delivery] :
             {std::pair{"whole", "whole"}, {"byte by byte", "bytes"}, {"in two pieces", "split"}})
            QTest::addRow("frames %s", name)
                << kAuto
                << QStringList{"A begin Gross", QString("scale %1 012345").arg(delivery),
                               "A await gross 012345", "A save"}
                << QStringList{"1  12345 0 Gross 2024-03-05 09:05 AM"} << QStringList{}
                << QStringList{};
        QTest::newRow("a slip begun after midnight")
            << kManual
            << QStringList{"clock 2024-03-06 00:00:30", "B begin Gross", "B type gross 16000",
                           "B save"}
            << QStringList{"1  16000 0 Gross 2024-03-06 12:00:30 AM"} << QStringList{}
            << QStringList{};
        const QString tareOverGross =
            "Tare Wt. 73000 is more than Gross Wt. 16000.\rSave this slip anyway?";
        QTest::newRow("tare over gross, answered No")
            << kManual
            << QStringList{"B begin Gross", "B type gross 16000", "B type tare 73000", "B save"}
            << QStringList{} << QStringList{tareOverGross} << QStringList{};
        QTest::newRow("tare over gross, answered Yes")
            << kManual
            << QStringList{"B begin Gross", "B type gross 16000", "B type tare 73000", "answer Yes",
                           "B save"}
            << QStringList{"1  16000 73000 Gross 2024-03-05 09:05:30 AM"}
            << QStringList{tareOverGross} << QStringList{};

        // A save is the slip as it stood when Save was pressed: the indicator changing, falling
        // silent or sending noise while a question of the save is open changes nothing of what
        // the question names, what is stored and what is printed.
        QTest::newRow("the weight changes while a used number is asked about; printed as stored")
            << kAuto
            << QStringList{"option OT2 Y",
                           "A begin Gross",
                           "scale whole 024500",
                           "A await gross 024500",
                           "A vehicle TRK-1",
                           "A save",
                           "A begin Gross",
                           "scale whole 026998",
                           "A await gross 026998",
                           "A vehicle TRK-2",
                           "A slipno 1",
                           "meanwhile scale whole 014995",
                           "answer Yes",
                           "A save"}
            << QStringList{"1 TRK-1 24500 0 Gross 2024-03-05 09:05 AM",
                           "1 TRK-2 26998 0 Gross 2024-03-05 09:05 AM"}
            << QStringList{"Slip No. 1 is already used by another slip (vehicle TRK-1, date "
                           "05/03/2024). Save this one as a second Slip No. 1?"}
            << QStringList{"1 TRK-2 26998 0 Gross 05-03-2024 09:05 AM"};
        const QString tareOver25643 =
            "Tare Wt. 29999 is more than Gross Wt. 25643.\rSave this slip anyway?";
        for (const auto& [name, meanwhile] :
             {std::pair{"another weight", "meanwhile scale whole 009497"},
              {"silence", "meanwhile scale silent"},
              {"noise", "meanwhile scale whole 7#@!x"}})
            QTest::addRow("%s while the tare question is open", name)
                << kAuto
                << QStringList{"B begin Gross",
                               "scale whole 025643",
                               "B await gross 025643",
                               "B vehicle TRK-B",
                               "B save",
                               "A begin Tare",
                               "A number 1",
                               "scale whole 029999",
                               "A await tare 029999",
                               meanwhile,
                               "answer Yes",
                               "A save"}
                << QStringList{"1 TRK-B 25643 29999 Tare 2024-03-05 09:05 AM out 09:05 AM"}
                << QStringList{tareOver25643} << QStringList{};
        // A reading is a weight or nothing.
        for (const char* noise : {"5#@!x", "ST,GS,+0025001kg"})
            QTest::addRow("no weight in \"%s\"", noise)
                << kAuto
                << QStringList{"A begin Gross", QString("scale whole ") + noise,
                               QString("A header ") + noise, "A await gross -", "A save"}
                << QStringList{} << QStringList{noGross} << QStringList{};
        QTest::newRow("a noise frame completes no slip")
            << kAuto << QStringList{"B begin Gross",
                                    "scale whole 024500",
                                    "B await gross 024500",
                                    "B vehicle TRK-B",
                                    "B save",
                                    "A begin Tare",
                                    "A number 1",
                                    "scale whole 7#",
                                    "A header 7#",
                                    "A await tare -",
                                    "A save"}
            << QStringList{"1 TRK-B 24500 0 Gross 2024-03-05 09:05 AM"} << QStringList{noTare}
            << QStringList{};
        // Print hands out only what is stored.
        QTest::newRow("Print before and after saving a second weight")
            << kAuto
            << QStringList{"B begin Gross", "scale whole 030501", "B await gross 030501",
                           "B vehicle TRK-B", "B save", "A begin Tare", "A number 1",
                           "scale whole 009803", "A await tare 009803", "A print", "A save",
                           "A open 501", "A print"}
            << QStringList{"1 TRK-B 30501 9803 Tare 2024-03-05 09:05 AM out 09:05 AM"}
            << QStringList{"Slip No. 1 has changes that are not saved: nothing was printed. Save "
                           "the slip, then print it."}
            << QStringList{"1 TRK-B 30501 9803 Tare 05-03-2024 09:05 AM out 09:05 AM"};
        // A picked slip keeps its number and its stored weight.
        QTest::newRow("a number that finds nothing after a pick")
            << kAuto
            << QStringList{"B begin Gross",
                           "scale whole 024500",
                           "B await gross 024500",
                           "B vehicle TRK-B",
                           "B save",
                           "A begin Tare",
                           "A number 1",
                           "A number 99",
                           "scale whole 009000",
                           "A await tare 009000",
                           "A save"}
            << QStringList{"1 TRK-B 24500 9000 Tare 2024-03-05 09:05 AM out 09:05 AM"}
            << QStringList{"No pending slip No. 99 is waiting for a Tare weighing."}
            << QStringList{};
        QTest::newRow("a complete slip's number after a pick")
            << kAuto
            << QStringList{"B begin Gross",
                           "scale whole 024500",
                           "B await gross 024500",
                           "B save",
                           "B begin Tare",
                           "B number 1",
                           "scale whole 009000",
                           "B await tare 009000",
                           "B save",
                           "B begin Gross",
                           "scale whole 023000",
                           "B await gross 023000",
                           "B vehicle TRK-2",
                           "B save",
                           "A begin Tare",
                           "A number 2",
                           "A number 1",
                           "scale whole 008000",
                           "A await tare 008000",
                           "A save"}
            << QStringList{"1  24500 9000 Tare 2024-03-05 09:05 AM out 09:05 AM",
                           "2 TRK-2 23000 8000 Tare 2024-03-05 09:05 AM out 09:05 AM"}
            << QStringList{"No pending slip No. 1 is waiting for a Tare weighing."}
            << QStringList{};
        QTest::newRow("a number typed over a picked slip's, not looked up")
            << kAuto
            << QStringList{"B begin Gross", "scale whole 024500", "B await gross 024500",
                           "B vehicle TRK-B", "B save", "A begin Tare", "A number 1",
                           "A slipno 15", "scale whole 009000", "A await tare 009000", "A save"}
            << QStringList{"1 TRK-B 24500 0 Gross 2024-03-05 09:05 AM"}
            << QStringList{"Slip No. 1 is being weighed, but Slip No. shows 15: nothing was saved."
                           "\rPress Enter in Slip No. to look up 15, or type 1 again."}
            << QStringList{};
        QTest::newRow("typing over a picked slip's stored weight in the manual window")
            << kManual
            << QStringList{"A begin Gross",
                           "scale whole 025999",
                           "A await gross 025999",
                           "A vehicle TRK-A",
                           "A save",
                           "B begin Tare",
                           "B number 1",
                           "B type gross 28000",
                           "B await gross 25999",
                           "B type tare 9000",
                           "B save"}
            << QStringList{"1 TRK-A 25999 9000 Tare 2024-03-05 09:05 AM out 09:05:30 AM"}
            << QStringList{} << QStringList{};
        // Navigation leaves a begun slip only once the operator agrees.
        QTest::newRow("navigation with a begun slip")
            << kManual << QStringList{"B begin Gross",   "B type gross 16000", "B vehicle TRK-B",
                                      "B save",          "B begin Gross",      "B type gross 17000",
                                      "B vehicle TRK-C", "answer No",          "B nav Last",
                                      "B save",          "B begin Tare",       "B type tare 5000",
                                      "answer Yes",      "B nav First",        "B save"}
            << QStringList{"1 TRK-B 16000 0 Gross 2024-03-05 09:05:30 AM",
                           "2 TRK-C 17000 0 Gross 2024-03-05 09:05:30 AM"}
            << QStringList{"Slip No. 2 is not saved. Leave it and show another slip?",
                           "Slip No. 3 is not saved. Leave it and show another slip?"}
            << QStringList{};
        // A weighing's date and time are those of the weighing.
        QTest::newRow("a slip begun without Enter after midnight")
            << kManual
            << QStringList{"clock 2024-03-06 00:00:10", "B slipno 5", "B type gross 16000",
                           "B save"}
            << QStringList{"5  16000 0 Gross 2024-03-06 12:00:10 AM"} << QStringList{}
            << QStringList{};
        QTest::newRow("a pending slip corrected in the manual window keeps no out time")
            << kManual
            << QStringList{"A begin Gross",
                           "scale whole 024500",
                           "A await gross 024500",
                           "A save",
                           "clock 2024-03-05 11:00:00",
                           "B open 501",
                           "B vehicle TRK-X",
                           "B save"}
            << QStringList{"1 TRK-X 24500 0 Gross 2024-03-05 09:05 AM"} << QStringList{}
            << QStringList{};
    }
    void weighingRules() {
        QFETCH(QString, second);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, printed);
        Env env;
        LoopingPrompter prompts;
        openTheDay(env);
        FakeIndicator scale;
        auto a = openWindow(kAuto);
        auto b = openWindow(second);
        Player player(env, prompts, scale, a.get(), b.get());
        for (const QString& step : steps) {
            player.play(step);
            if (QTest::currentTestFailed()) QFAIL(qPrintable("at step: " + step));
        }
        scale.stall();
        QCOMPARE(storedSlips(env), stored);
        QCOMPARE(prompts.messageTexts(), messages);
        QCOMPARE(printedSlips(env), printed);
        // Every slip stored has an identifier of its own, apart from its slip number.
        QCOMPARE(env.count("VoucherID <= " + QString::number(kOtherVoucher)), qint64(1));
    }

    // A long random day over two windows (automatic and manual, or two automatic on one
    // indicator): slips begun with Enter and without, picked by number and from the list,
    // kinds switched, weights read (whole, byte by byte, in two pieces, behind noise) or typed,
    // the indicator falling silent or sending only noise, also while a box is open; slips shown
    // and navigated to, numbers typed after a pick, a picked slip's stored weight typed over,
    // prints before and after saves, and the day passing midnight. OperatorDay checks every
    // save and every print.
    void randomDay_data() {
        QTest::addColumn<QString>("second");  // the kind of the second window
        QTest::newRow("automatic and manual") << kManual;
        QTest::newRow("two automatic, one indicator") << kAuto;
    }
    void randomDay() {
        QFETCH(QString, second);
        Env env;
        LoopingPrompter prompts;
        openTheDay(env);
        env.setOption("OT2", "Y");
        env.setOption("AskForBillPrinting", "Y");
        FakeIndicator scale;
        auto a = openWindow(kAuto);
        auto b = openWindow(second);
        // Readings as fast as the indicator sends, to get through a day in seconds.
        for (SlipForm* w : {a.get(), b.get()})
            if (auto* timer = w->findChild<QTimer*>("Timer2")) timer->setInterval(10);
        OperatorDay day(env, prompts, scale, a.get(), b.get(), second == kAuto);
        for (int step = 0; step < 400; ++step) {
            day.step(step);
            if (QTest::currentTestFailed()) QFAIL(qPrintable(day.where()));
        }
        day.end();
        if (QTest::currentTestFailed()) return;
        const OperatorDay::Reached& r = day.reached;
        qInfo(
            "%d saves (%d second weighings, %d begun without Enter), %d refused for a missing "
            "weight; asked: %d tare over gross, %d used numbers, %d leaving unsaved slips "
            "(%d kept); %d renumbered; prints: %d after a save, %d of a shown slip, %d refused "
            "unsaved; %d lookups in vain, %d numbers typed over a pick, %d stored weights "
            "typed over; %d boxes open while the indicator changed, %d noisy lines, %d "
            "midnights",
            r.saves, r.completed, r.withoutEnter, r.refused, r.tareAsked, r.usedAsked,
            r.leavesAsked, r.leftAndKept, r.renumbered, r.printedAfterSave, r.printedOnShow,
            r.unsavedPrints, r.lookupsInVain, r.numbersTypedOver, r.keptWeights, r.disturbed,
            r.noise, r.pastMidnight);
        // The run reached every route it is there for.
        QVERIFY(r.saves >= 20 && r.completed >= 3 && r.refused >= 3 && r.tareAsked >= 1);
        QVERIFY(r.leavesAsked >= 2 && r.leftAndKept >= 1);
        QVERIFY(r.printedAfterSave >= 3 && r.printedOnShow >= 1 && r.unsavedPrints >= 1);
        QVERIFY(r.lookupsInVain >= 1 && r.numbersTypedOver >= 1 && r.disturbed >= 5);
        QVERIFY(r.noise >= 2 && r.pastMidnight >= 1);
        // Only typed weights store a slip begun without Enter, or a second slip of a number.
        if (second == kManual)
            QVERIFY(r.withoutEnter >= 1 && r.usedAsked >= 1 && r.keptWeights >= 1);
    }
};

QTEST_MAIN(tst_WeighingWindows)
#include "tst_weighingwindows.moc"
