// The weighing rules through the windows: two slip windows on one database and one indicator,
// driven by keys as an operator drives them, and what each save stores.
#include "slips/scaleport.h"
#include "tests/slips/fakeindicator.h"
#include "tests/slips/slipfixture.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QTimer>
#include <QTreeWidget>

#include <map>

using namespace tolvane;
using namespace slipfixture;

namespace {

constexpr int kPatience = 10000;
using Delivery = FakeIndicator::Delivery;

// Identifiers start far from the slip numbers, so that a mix-up of the two shows.
constexpr qint64 kOtherVoucher = 500;

// A stored weigh slip as the tests compare it.
struct Stored {
    QString vchNo, vehicle, kind, fromDate, fromTime;
    double gross = 0, tare = 0;
    bool operator==(const Stored&) const = default;
};
// The stored weigh slips by identifier.
using Book = std::map<qint64, Stored>;

Book bookOf(Env& env) {
    Book book;
    env.db().forEach(
        "SELECT VoucherID, VchNo, VehicleNo, GrossWt, TareWt, GrossTare, FromDate, FromTime "
        "FROM Voucher WHERE TransactionType = 'Weight Slip'",
        {}, [&](const Row& r) {
            book[r.at(0).toLongLong()] = {SlipStore::valueText(r.at(1)),
                                          r.at(2).toString(),
                                          r.at(5).toString(),
                                          r.at(6).toString(),
                                          r.at(7).toString(),
                                          r.at(3).toDouble(),
                                          r.at(4).toDouble()};
            return true;
        });
    return book;
}

// One line a slip in identifier order: number, vehicle, gross, tare, latest kind, first date
// and time.
QStringList storedSlips(Env& env) {
    QStringList out;
    for (const auto& [id, s] : bookOf(env))
        out << QStringList{s.vchNo, s.vehicle,  NumberForm(s.gross), NumberForm(s.tare),
                           s.kind,  s.fromDate, s.fromTime}
                   .join(' ');
    return out;
}

// The settings for the indicator on port 1, and a voucher of another kind that puts the slips'
// identifiers far from their numbers.
void openTheDay(Env& env) {
    env.setOption("OT20", "Y");
    env.setOption("OT21", "1");
    addVoucher(env.db(), {{"VoucherID", kOtherVoucher}, {"TransactionType", "Receipt"}});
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

QByteArray frameOf(const QString& weight) {
    return weight.toLatin1() + "\r\n";
}

// Plays one step of a row: "A begin Gross", "scale bytes 012345", ... (see weighingRules_data).
class Player {
public:
    Player(Env& env, FakeIndicator& scale, SlipForm* a, SlipForm* b)
        : env_(env), scale_(scale), a_(a), b_(b) {}

    void play(const QString& step) {
        QStringList words = step.split(' ');
        const QString who = words.takeFirst();
        if (who == "scale") return playScale(words);
        if (who == "clock") {
            env_.clock.set(QDateTime::fromString(words.join(' '), "yyyy-MM-dd hh:mm:ss"));
            return;
        }
        if (who == "answer") {
            env_.prompts.answer(words.value(0) == "Yes" ? Answer::Yes : Answer::No);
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
        } else if (what == "enter") {
            QLineEdit* no = box(w, "txtVchNo");
            no->setFocus();
            QTest::keyClick(no, Qt::Key_Return);
        } else if (what == "number") {
            pickByNumber(w, arg);
        } else if (what == "list") {
            pickFromList(w, arg);
        } else if (what == "arrow") {
            pressKindArrow(w);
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
    FakeIndicator& scale_;
    SlipForm* a_;
    SlipForm* b_;
};

QString describe(const Stored& s) {
    return QString("No. %1 %2 gross %3 tare %4 %5")
        .arg(s.vchNo, s.vehicle)
        .arg(s.gross)
        .arg(s.tare)
        .arg(s.kind);
}

// What the operator of one window is doing, as the operator knows it.
struct Desk {
    SlipForm* w = nullptr;
    bool automatic = false;
    enum Mode { Idle, New, Picked, Shown } mode = Idle;
    QString kind;     // the weighing taken: a new slip's chosen kind, a picked slip's missing one
    QString truck;    // the vehicle of a new slip
    qint64 slip = 0;  // the slip picked or shown
};

}  // namespace

class tst_WeighingWindows : public QObject {
    Q_OBJECT
private slots:
    // Each row plays steps on window A (automatic) and window B (automatic or manual) over one
    // indicator, then compares the stored slips and the boxes shown. The fixture's day is
    // 2024-03-05, 09:05:30.
    void weighingRules_data() {
        QTest::addColumn<QString>("second");  // the kind of window B
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("messages");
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
            << QStringList{renumbered};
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
            << QStringList{"1 TRK-B 24500 9000 Tare 2024-03-05 09:05 AM"} << QStringList{};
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
            << QStringList{};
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
            << QStringList{};
        QTest::newRow("indicator silent, then Save")
            << kAuto << QStringList{"A begin Gross", "scale whole 024500", "A await gross 024500",
                                    "scale silent",  "A await gross -",    "A save"}
            << QStringList{} << QStringList{noGross};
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
            << QStringList{"1  24500 0 Gross 2024-03-05 09:05 AM"} << QStringList{noTare};
        QTest::newRow("manual second weighing left 0")
            << kManual << QStringList{"A begin Gross",
                                      "scale whole 024500",
                                      "A await gross 024500",
                                      "A vehicle TRK-A",
                                      "A save",
                                      "B begin Tare",
                                      "B number 1",
                                      "B save"}
            << QStringList{"1 TRK-A 24500 0 Gross 2024-03-05 09:05 AM"} << QStringList{noTare};
        QTest::newRow("manual new slip without a weight")
            << kManual << QStringList{"B begin Gross", "B vehicle TRK-B", "B save"} << QStringList{}
            << QStringList{noGross};
        QTest::newRow("manual second weighing typed")
            << kManual
            << QStringList{"A begin Gross", "scale whole 024500", "A await gross 024500", "A save",
                           "B begin Tare",  "B number 1",         "B type tare 9000",     "B save"}
            << QStringList{"1  24500 9000 Tare 2024-03-05 09:05 AM"} << QStringList{};
        for (const auto& [name, delivery] :
             {std::pair{"whole", "whole"}, {"byte by byte", "bytes"}, {"in two pieces", "split"}})
            QTest::addRow("frames %s", name)
                << kAuto
                << QStringList{"A begin Gross", QString("scale %1 012345").arg(delivery),
                               "A await gross 012345", "A save"}
                << QStringList{"1  12345 0 Gross 2024-03-05 09:05 AM"} << QStringList{};
        QTest::newRow("a slip begun after midnight")
            << kManual
            << QStringList{"clock 2024-03-06 00:00:30", "B begin Gross", "B type gross 16000",
                           "B save"}
            << QStringList{"1  16000 0 Gross 2024-03-06 12:00:30 AM"} << QStringList{};
        const QString tareOverGross =
            "Tare Wt. 73000 is more than Gross Wt. 16000.\rSave this slip anyway?";
        QTest::newRow("tare over gross, answered No")
            << kManual
            << QStringList{"B begin Gross", "B type gross 16000", "B type tare 73000", "B save"}
            << QStringList{} << QStringList{tareOverGross};
        QTest::newRow("tare over gross, answered Yes")
            << kManual
            << QStringList{"B begin Gross", "B type gross 16000", "B type tare 73000", "answer Yes",
                           "B save"}
            << QStringList{"1  16000 73000 Gross 2024-03-05 09:05:30 AM"}
            << QStringList{tareOverGross};
    }
    void weighingRules() {
        QFETCH(QString, second);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, messages);
        Env env;
        openTheDay(env);
        FakeIndicator scale;
        auto a = openWindow(kAuto);
        auto b = openWindow(second);
        Player player(env, scale, a.get(), b.get());
        for (const QString& step : steps) {
            player.play(step);
            if (QTest::currentTestFailed()) QFAIL(qPrintable("at step: " + step));
        }
        scale.stall();
        QCOMPARE(storedSlips(env), stored);
        QCOMPARE(env.prompts.messageTexts(), messages);
        // Every slip stored has an identifier of its own, apart from its slip number.
        QCOMPARE(env.count("VoucherID <= " + QString::number(kOtherVoucher)), qint64(1));
    }

    // A long random day over an automatic and a manual window and one indicator: slips begun
    // either way, picked by number and from the list, kinds switched, weights read (whole, byte
    // by byte, in two pieces) or typed, the indicator falling silent, slips shown and navigated
    // to, Enter over proposed numbers, and saves. After every save: no stored weight changed
    // except by the weighing the save records, a new slip is one the operator began (its own
    // truck, its first weighing alone), and the boxes shown are the ones that save calls for.
    void randomDay_data() {
        QTest::addColumn<QString>("second");  // the kind of the second window
        QTest::newRow("automatic and manual") << kManual;
        QTest::newRow("two automatic, one indicator") << kAuto;
    }
    void randomDay() {
        QFETCH(QString, second);
        Env env;
        openTheDay(env);
        FakeIndicator scale;
        auto a = openWindow(kAuto);
        auto b = openWindow(second);
        Desk desks[2];
        desks[0].w = a.get();
        desks[0].automatic = true;
        desks[1].w = b.get();
        desks[1].automatic = second == kAuto;
        // Readings as fast as the indicator sends, to get through a day in seconds.
        for (const Desk& d : desks)
            if (d.automatic) d.w->findChild<QTimer*>("Timer2")->setInterval(10);
        QRandomGenerator rng(20240305);
        int trucks = 0, saves = 0, completed = 0, refused = 0, asked = 0;
        bool silent = true;
        auto text = [](SlipForm* w, const char* name) { return box(w, name)->text(); };
        auto weightBox = [](const QString& kind) {
            return kind == "Gross" ? "txtGrossWt" : "txtTareWt";
        };
        auto onShowElsewhere = [&](const Desk& d, qint64 id) {
            const Desk& other = &d == &desks[0] ? desks[1] : desks[0];
            return (other.mode == Desk::Picked || other.mode == Desk::Shown) && other.slip == id;
        };
        auto newTruck = [&](Desk& d) {
            d.truck = QString("TRK-%1").arg(++trucks, 3, 10, QChar('0'));
            QComboBox* v = combo(d.w, "cboVehicleNo");
            v->setEditText(d.truck);
        };
        // A weight of the kind's range; now and then one of any range, as when the wrong truck
        // stands on the platform or a digit is mistyped.
        auto weightOf = [&](const QString& kind) {
            if (kind == "Tare" && rng.bounded(6)) return 5000 + int(rng.bounded(10000));
            if (kind == "Gross" && rng.bounded(6)) return 20000 + int(rng.bounded(20000));
            return 5000 + int(rng.bounded(35000));
        };
        // The indicator streams that weight, its frames whole, byte by byte or in two pieces.
        auto platform = [&](const QString& kind) {
            const int weight = weightOf(kind);
            const Delivery how = Delivery(rng.bounded(3));
            const QString frame = QString("%1").arg(weight, 6, 10, QChar('0'));
            scale.stream(frameOf(frame), how == Delivery::Whole ? 15 : 50, how);
            silent = false;
            return frame;
        };
        // The weight of the weighing the operator began: read, or typed in the manual window.
        auto weigh = [&](Desk& d) {
            if (d.mode != Desk::New && d.mode != Desk::Picked) return;
            if (d.automatic) {
                const QString frame = platform(d.kind);
                QTRY_COMPARE_WITH_TIMEOUT(text(d.w, weightBox(d.kind)), frame, kPatience);
                return;
            }
            typeInto(box(d.w, weightBox(d.kind)),
                     rng.bounded(8) ? QString::number(weightOf(d.kind)) : "0");
        };
        // The other kind chosen, by an arrow key.
        auto switchKind = [&](Desk& d) {
            pressKindArrow(d.w);
            const QString now = combo(d.w, "cboGrossTare")->currentText();
            if (d.mode == Desk::New) {
                d.kind = now;
                if (d.automatic)
                    QCOMPARE(text(d.w, weightBox(now == "Gross" ? "Tare" : "Gross")), QString());
            } else if (d.mode == Desk::Picked) {
                // The pick ends: a new slip of the chosen kind, for another truck.
                QCOMPARE(text(d.w, "txtVoucherID"), QString());
                QVERIFY(!text(d.w, "txtVchNo").isEmpty());
                d.mode = Desk::New;
                d.kind = now;
                newTruck(d);
            }
        };
        auto checkNoBox = [&](const QString& step) {
            QVERIFY2(env.prompts.asked().isEmpty(),
                     qPrintable(step + ": " + env.prompts.messageTexts().join(" | ")));
        };

        for (int step = 0; step < 400; ++step) {
            Desk& d = desks[rng.bounded(2)];
            SlipForm* w = d.w;
            const QString where = QString("step %1 in the %2 window")
                                      .arg(step)
                                      .arg(d.automatic ? "automatic" : "manual");
            const QString chosen = combo(w, "cboGrossTare")->currentText();
            switch (rng.bounded(12)) {
                case 0:
                case 1: {  // a truck drives on: a new slip of either kind
                    const QString kind = rng.bounded(2) ? "Gross" : "Tare";
                    beginSlip(w, kind);
                    d.mode = Desk::New;
                    d.kind = kind;
                    newTruck(d);
                    QCOMPARE(text(w, "txtVoucherID"), QString());
                    if (rng.bounded(4)) weigh(d);
                    break;
                }
                case 2:  // its weight
                    weigh(d);
                    break;
                case 3: {  // another truck on the platform, or none
                    if (rng.bounded(3) == 0 && !silent) {
                        scale.stall();
                        silent = true;
                        // A reading gives up after its bound and forgets the weight, in every
                        // window reading the indicator.
                        for (const Desk& reader : desks)
                            if (reader.automatic &&
                                reader.w->findChild<QTimer*>("Timer2")->isActive())
                                QTRY_COMPARE_WITH_TIMEOUT(
                                    child<QLabel>(reader.w, "lblHeader")->text(),
                                    QString("INDICATOR NOT ANSWERING"), kPatience);
                    } else {
                        platform(QString());
                        QTest::qWait(150);
                    }
                    break;
                }
                case 4:
                    switchKind(d);
                    break;
                case 5:
                case 6: {  // a returning truck: its pending slip picked by number or from the list
                    QList<qint64> pending;
                    for (const auto& [id, st] : bookOf(env))
                        if ((st.gross == 0 || st.tare == 0) && !onShowElsewhere(d, id))
                            pending << id;
                    if (pending.isEmpty()) break;
                    const qint64 id = pending.at(int(rng.bounded(quint32(pending.size()))));
                    const Stored st = bookOf(env).at(id);
                    // The lookup finds a slip whose latest weighing is of the other kind.
                    if (st.kind == chosen) switchKind(d);
                    if (QTest::currentTestFailed()) break;
                    if (rng.bounded(2))
                        pickByNumber(w, st.vchNo);
                    else
                        pickFromList(w, st.vchNo);
                    if (QTest::currentTestFailed()) break;
                    QCoreApplication::processEvents();
                    QCOMPARE(text(w, "txtVoucherID"), QString::number(id));
                    d.mode = Desk::Picked;
                    d.slip = id;
                    d.kind = st.gross == 0 ? "Gross" : "Tare";
                    if (rng.bounded(4)) weigh(d);
                    break;
                }
                case 7: {  // a slip opened to look at: from the statement, or the last one
                    const Book book = bookOf(env);
                    if (book.empty()) break;
                    qint64 id = 0;
                    if (rng.bounded(2)) {
                        auto it = book.begin();
                        std::advance(it, rng.bounded(quint32(book.size())));
                        id = it->first;
                        if (onShowElsewhere(d, id)) break;
                        QVERIFY(w->ModifyFields(double(id)));
                    } else {
                        // Last goes on from the slip on show, if any.
                        std::optional<SlipStore::SlipPlace> from;
                        if (const auto shown = SlipStore::company().storedSlip(
                                text(w, "txtVoucherID").toLongLong()))
                            from = SlipStore::placeOf(*shown);
                        Recordset last = SlipStore::company().stepSlip(SlipStore::Step::Last, from);
                        if (last.eof()) break;
                        id = last.value("VoucherID").toLongLong();
                        if (onShowElsewhere(d, id)) break;
                        click(button(w, "cmdLast"));
                    }
                    QCOMPARE(text(w, "txtVoucherID"), QString::number(id));
                    d.mode = Desk::Shown;
                    d.slip = id;
                    break;
                }
                case 8: {  // Enter over the slip number on show moves on and loads nothing
                    const QString before = text(w, "txtVoucherID"), number = text(w, "txtVchNo");
                    QLineEdit* no = box(w, "txtVchNo");
                    no->setFocus();
                    QTest::keyClick(no, Qt::Key_Return);
                    QCoreApplication::processEvents();
                    QCOMPARE(text(w, "txtVoucherID"), before);
                    QCOMPARE(text(w, "txtVchNo"), number);
                    break;
                }
                default: {  // Save
                    const Book before = bookOf(env);
                    const double gross = Val(text(w, "txtGrossWt")),
                                 tare = Val(text(w, "txtTareWt"));
                    const QString proposed = text(w, "txtVchNo");
                    QStringList expected;
                    bool stores = true;
                    const bool weighs = d.mode == Desk::New || d.mode == Desk::Picked;
                    const double weight = d.kind == "Gross" ? gross : tare;
                    if (d.mode == Desk::Idle) break;
                    if (weighs && weight == 0) {
                        expected << QString("%1 Wt. is empty: weigh the vehicle before saving.")
                                        .arg(d.kind);
                        stores = false;
                        ++refused;
                    } else if (gross != 0 && tare != 0 && tare > gross) {
                        expected
                            << QString(
                                   "Tare Wt. %1 is more than Gross Wt. %2.\rSave this slip anyway?")
                                   .arg(NumberForm(tare), NumberForm(gross));
                        stores = rng.bounded(2);
                        if (stores) env.prompts.answer(Answer::Yes);
                        ++asked;
                    }
                    bool renumbered = false;
                    if (stores && d.mode == Desk::New) {
                        for (const auto& [id, st] : before)
                            if (st.vchNo == proposed) renumbered = true;
                        if (renumbered) {
                            qint64 highest = 0;
                            for (const auto& [id, st] : before)
                                highest = std::max(highest, st.vchNo.toLongLong());
                            expected << QString(
                                            "Slip No. %1 was saved meanwhile for another "
                                            "slip.\rThis slip is saved as Slip No. %2.")
                                            .arg(proposed)
                                            .arg(highest + 1);
                        }
                    }
                    click(button(w, "cmdSave"));
                    QCoreApplication::processEvents();
                    QVERIFY2(env.prompts.messageTexts() == expected,
                             qPrintable(where + ": " + env.prompts.messageTexts().join(" | ") +
                                        " instead of " + expected.join(" | ")));
                    env.prompts.clear();
                    const Book after = bookOf(env);
                    Book changed, added;
                    for (const auto& [id, st] : after) {
                        const auto was = before.find(id);
                        if (was == before.end())
                            added[id] = st;
                        else if (!(was->second == st))
                            changed[id] = st;
                    }
                    QVERIFY2(before.size() + added.size() == after.size(),
                             qPrintable(where + ": a slip went"));
                    if (!stores) {
                        QVERIFY2(changed.empty() && added.empty(),
                                 qPrintable(where + ": stored after a refusal"));
                        break;
                    }
                    ++saves;
                    if (d.mode == Desk::New) {
                        // A slip the operator began: its truck, its first weighing alone.
                        QVERIFY2(changed.empty() && added.size() == 1,
                                 qPrintable(where + ": not one new slip"));
                        const auto& [id, st] = *added.begin();
                        QVERIFY2(QString::number(id) != st.vchNo, qPrintable(where));
                        QCOMPARE(st.vehicle, d.truck);
                        QCOMPARE(st.kind, d.kind);
                        QCOMPARE(st.gross, d.kind == "Gross" ? weight : 0.0);
                        QCOMPARE(st.tare, d.kind == "Tare" ? weight : 0.0);
                        if (renumbered) QVERIFY(st.vchNo != proposed);
                    } else {
                        QVERIFY2(added.empty(), qPrintable(where + ": a slip added"));
                        QVERIFY2(changed.size() <= 1 &&
                                     (changed.empty() || changed.begin()->first == d.slip),
                                 qPrintable(where + ": another slip changed"));
                        const Stored& was = before.at(d.slip);
                        const Stored& now = after.at(d.slip);
                        if (d.mode == Desk::Shown) {
                            // Only shown, not weighed: its weights stay as stored.
                            QVERIFY2(now == was, qPrintable(where + ": " + describe(was) +
                                                            " became " + describe(now)));
                        } else {
                            // The missing weight taken; the stored first weight kept.
                            ++completed;
                            QCOMPARE(now.gross, d.kind == "Gross" ? weight : was.gross);
                            QCOMPARE(now.tare, d.kind == "Tare" ? weight : was.tare);
                            QCOMPARE(now.kind, d.kind);
                            QCOMPARE(now.vehicle, was.vehicle);
                        }
                    }
                    d.mode = Desk::Idle;
                    QCOMPARE(text(w, "txtVoucherID"), QString());
                    break;
                }
            }
            if (QTest::currentTestFailed()) QFAIL(qPrintable(where));
            checkNoBox(where);
        }
        scale.stall();
        qInfo(
            "%d saves (%d second weighings), %d refused for a missing weight, %d asked about a "
            "tare over the gross",
            saves, completed, refused, asked);
        // The run reached every kind of save.
        QVERIFY(saves >= 20 && completed >= 5 && refused >= 3 && asked >= 1);
    }
};

QTEST_MAIN(tst_WeighingWindows)
#include "tst_weighingwindows.moc"
