// The weighing rules without a window: the weight arithmetic, what each state decides, and a long
// random run of operator actions over a small book of slips, checked after every save.
#include "slips/weighing.h"

#include "core/numbers.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>

using namespace tolvane;

namespace {

using Source = Weighing::Source;
using KindChange = Weighing::KindChange;

// Plays "begin 7" (a new slip, number 7 proposed), "begin" (none proposed), "kind Tare",
// "typed", "show GROSS TARE KIND", "pick", "save GROSS TARE KIND", "clear"; returns what the
// last kind change asked for, as its name.
QString play(Weighing& w, const QStringList& events) {
    QString change;
    for (const QString& e : events) {
        const QStringList p = e.split(' ');
        if (p[0] == "begin")
            w.begun(p.size() > 1 ? std::optional<qint64>(p[1].toLongLong()) : std::nullopt);
        else if (p[0] == "kind") {
            switch (w.kindChosen(*KindNamed(p[1]))) {
                case KindChange::Nothing:
                    change = "nothing";
                    break;
                case KindChange::MoveWeighing:
                    change = "move weighing";
                    break;
                case KindChange::EndPick:
                    change = "end pick";
                    break;
            }
        } else if (p[0] == "typed")
            w.slipNoTyped();
        else if (p[0] == "show")
            w.shown(p[1].toDouble(), p[2].toDouble(), p[3], p.value(4, "7").toDouble());
        else if (p[0] == "pick")
            w.picked();
        else if (p[0] == "save")
            w.saved(p[1].toDouble(), p[2].toDouble(), p[3], p.value(4, "7").toDouble());
        else if (p[0] == "clear")
            w.cleared();
        else
            qFatal("unknown event %s", qPrintable(e));
    }
    return change;
}

QString kindName(std::optional<WeightKind> k) {
    return k ? KindText(*k) : QString("-");
}

}  // namespace

class tst_Weighing : public QObject {
    Q_OBJECT
private slots:
    // Net and bags weight in thousandths: exact, the bags weight rounded half away from zero,
    // and no net weight while a weight is missing.
    void arithmetic_data() {
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("tare");
        QTest::addColumn<double>("bags");
        QTest::addColumn<double>("wpb");
        QTest::addColumn<double>("bagsWt");
        QTest::addColumn<QVariant>("net");  // none: pending
        QTest::newRow("thousandths apart")
            << 1000.001 << 999.999 << 0.0 << 0.0 << 0.0 << QVariant(0.002);
        QTest::newRow("a half thousandth rounds up")
            << 1500.0 << 500.0 << 2.5 << 0.125 << 0.313 << QVariant(999.687);
        QTest::newRow("binary fractions")
            << 8000.5 << 8000.4 << 3.0 << 0.1 << 0.3 << QVariant(-0.2);
        QTest::newRow("below half a thousandth")
            << 1500.0 << 500.0 << 0.4 << 0.001 << 0.0 << QVariant(1000.0);
        QTest::newRow("gross only") << 1500.0 << 0.0 << 10.0 << 2.5 << 25.0 << QVariant();
        QTest::newRow("tare only") << 0.0 << 500.0 << 0.0 << 0.0 << 0.0 << QVariant();
    }
    void arithmetic() {
        QFETCH(double, gross);
        QFETCH(double, tare);
        QFETCH(double, bags);
        QFETCH(double, wpb);
        QFETCH(double, bagsWt);
        QFETCH(QVariant, net);
        QCOMPARE(BagsWeight(bags, wpb), bagsWt);
        const std::optional<double> n = NetWeight(gross, tare, BagsWeight(bags, wpb));
        QCOMPARE(n.has_value(), net.isValid());
        if (n) QCOMPARE(*n, net.toDouble());
    }

    // What each state decides: where a reading goes, what a save records and stores as the
    // latest kind, what it refuses, what Enter looks up, what a kind change does.
    void decisions_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("reading");  // the box a reading goes into
        QTest::addColumn<QString>("stores");   // GrossTare of a save
        QTest::addColumn<QString>("refusal");  // of a save with both weights 0
        QTest::addColumn<bool>("looksUp");     // Enter over "7"
        QTest::addColumn<qint64>("proposed");  // -1: none
        QTest::addColumn<QString>("change");   // what the last kind change asked for
        QTest::addColumn<bool>("pickUpTare");
        const int I = int(Source::Indicator), K = int(Source::Keyboard);
        const QString noGross = "Gross Wt. is empty: weigh the vehicle before saving.";
        const QString noTare = "Tare Wt. is empty: weigh the vehicle before saving.";
        // clang-format off
        QTest::newRow("cleared") << I << QStringList{} << "-" << "Gross" << noGross << false << qint64(-1) << "" << true;
        QTest::newRow("begun") << I << QStringList{"begin 7"} << "Gross" << "Gross" << noGross << false << qint64(7) << "" << true;
        QTest::newRow("begun, number typed") << I << QStringList{"begin 7", "typed"} << "Gross" << "Gross" << noGross << true << qint64(-1) << "" << true;
        QTest::newRow("begun with tare") << I << QStringList{"kind Tare", "begin 7"} << "Tare" << "Tare" << noTare << false << qint64(7) << "nothing" << true;
        QTest::newRow("kind changed on a new slip") << I << QStringList{"begin 7", "kind Tare"} << "Tare" << "Tare" << noTare << false << qint64(7) << "move weighing" << true;
        QTest::newRow("kind changed on a typed new slip") << K << QStringList{"begin 7", "kind Tare"} << "Tare" << "Tare" << noTare << false << qint64(7) << "nothing" << true;
        QTest::newRow("shown") << I << QStringList{"begin 7", "show 24500 0 Gross"} << "-" << "Gross" << "" << false << qint64(-1) << "" << false;
        QTest::newRow("shown, kind changed") << I << QStringList{"show 24500 0 Gross", "kind Tare"} << "-" << "Gross" << "" << false << qint64(-1) << "nothing" << false;
        QTest::newRow("picked for its tare") << I << QStringList{"kind Tare", "begin 7", "show 24500 0 Gross", "pick"} << "Tare" << "Tare" << noTare << false << qint64(-1) << "nothing" << true;
        QTest::newRow("picked for its gross") << K << QStringList{"show 0 9000 Tare", "pick"} << "Gross" << "Gross" << noGross << false << qint64(-1) << "" << false;
        QTest::newRow("picked, the stored kind odd") << I << QStringList{"show 24500 0 Tare", "pick"} << "Tare" << "Tare" << noTare << false << qint64(-1) << "" << true;
        QTest::newRow("picked, both weights 0") << I << QStringList{"kind Tare", "show 0 0 Gross", "pick"} << "Tare" << "Tare" << noTare << false << qint64(-1) << "nothing" << true;
        QTest::newRow("picked, kind changed") << I << QStringList{"kind Tare", "show 24500 0 Gross", "pick", "kind Gross"} << "-" << "Gross" << noGross << false << qint64(-1) << "end pick" << true;
        QTest::newRow("picked, kind changed, typed") << K << QStringList{"kind Tare", "show 24500 0 Gross", "pick", "kind Gross"} << "-" << "Gross" << noGross << false << qint64(-1) << "end pick" << true;
        QTest::newRow("pick with nothing shown") << I << QStringList{"pick"} << "-" << "Gross" << noGross << false << qint64(-1) << "" << true;
        QTest::newRow("saved") << I << QStringList{"begin 7", "save 24500 0 Gross"} << "-" << "Gross" << "" << false << qint64(-1) << "" << false;
        QTest::newRow("cleared after a save") << I << QStringList{"begin 7", "typed", "save 24500 0 Gross", "clear"} << "-" << "Gross" << noGross << false << qint64(-1) << "" << true;
        // clang-format on
    }
    void decisions() {
        QFETCH(int, source);
        QFETCH(QStringList, events);
        QFETCH(QString, reading);
        QFETCH(QString, stores);
        QFETCH(QString, refusal);
        QFETCH(bool, looksUp);
        QFETCH(qint64, proposed);
        QFETCH(QString, change);
        QFETCH(bool, pickUpTare);
        Weighing w{Source(source)};
        QCOMPARE(play(w, events), change);
        QCOMPARE(kindName(w.readingGoesTo()), reading);
        QCOMPARE(w.kindToStore(), stores);
        QCOMPARE(w.missingWeight(0, 0).value_or(QString()), refusal);
        QCOMPARE(w.looksUp("7"), looksUp);
        QVERIFY(!w.looksUp(" "));
        QCOMPARE(w.proposedSlipNo().value_or(-1), proposed);
        QCOMPARE(w.takesPickedUpTare(), pickUpTare);
    }

    // A reading is a weight or nothing: the first six characters of a frame are a weight when
    // they are blanks or a sign, then digits with at most one decimal point.
    void weightInFrame_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("weight");  // "-": no reading
        QTest::newRow("zero-padded, with a unit") << "001250 kg"
                                                  << "001250";
        QTest::newRow("blanks before") << "  12340KG "
                                       << "  1234";
        QTest::newRow("sign and point") << "-012.5kg"
                                        << "-012.5";
        QTest::newRow("a sign, blanks, digits") << "+ 0125"
                                                << "+ 0125";
        QTest::newRow("shorter than six") << "1250"
                                          << "1250";
        QTest::newRow("a point first") << ".5"
                                       << ".5";
        QTest::newRow("noise after a digit") << "5#@!x"
                                             << "-";
        QTest::newRow("digits, then noise") << "0007@!"
                                            << "-";
        QTest::newRow("a status text") << "ST,GS,+0012345kg"
                                       << "-";
        QTest::newRow("two points") << "12.5.3"
                                    << "-";
        QTest::newRow("a blank inside") << "12 345"
                                        << "-";
        QTest::newRow("a unit within six") << "1250 kg"
                                           << "-";
        QTest::newRow("a control character first") << "\x02"
                                                      "001250"
                                                   << "-";
        QTest::newRow("a sign alone") << "  -  kg"
                                      << "-";
        QTest::newRow("a point alone") << "."
                                       << "-";
        QTest::newRow("empty") << ""
                               << "-";
    }
    void weightInFrame() {
        QFETCH(QString, frame);
        QFETCH(QString, weight);
        QCOMPARE(WeightInFrame(frame).value_or("-"), weight);
    }

    // A picked slip keeps its number and its stored weight while it is weighed: a number looked
    // up in vain gives the box its own back, a save under another number is refused, and the
    // stored weight takes no typing. A slip only shown, or a new one, keeps nothing.
    void pickedSlipKeeps_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("kept");        // the weight that takes no typing
        QTest::addColumn<QString>("numberBack");  // what a lookup in vain gives back
        QTest::addColumn<QString>("refusalOf8");  // a save under number 8
        const QString refusal =
            "Slip No. 7 is being weighed, but Slip No. shows 8: nothing was "
            "saved.\rPress Enter in Slip No. to look up 8, or type 7 again.";
        // clang-format off
        QTest::newRow("picked for its tare") << QStringList{"kind Tare", "show 24500 0 Gross 7", "pick", "typed"} << "Gross" << "7" << refusal;
        QTest::newRow("picked for its gross") << QStringList{"show 0 9000 Tare 7", "pick", "typed"} << "Tare" << "7" << refusal;
        QTest::newRow("only shown") << QStringList{"show 24500 0 Gross 7", "typed"} << "-" << "-" << "";
        QTest::newRow("new") << QStringList{"begin 7", "typed"} << "-" << "-" << "";
        QTest::newRow("pick ended by the kind") << QStringList{"kind Tare", "show 24500 0 Gross 7", "pick", "kind Gross", "typed"} << "-" << "-" << "";
        QTest::newRow("picked, then saved") << QStringList{"kind Tare", "show 24500 0 Gross 7", "pick", "save 24500 9000 Tare 7", "typed"} << "-" << "-" << "";
        // clang-format on
    }
    void pickedSlipKeeps() {
        QFETCH(QStringList, events);
        QFETCH(QString, kept);
        QFETCH(QString, numberBack);
        QFETCH(QString, refusalOf8);
        for (Source source : {Source::Indicator, Source::Keyboard}) {
            Weighing w{source};
            play(w, events);
            QCOMPARE(kindName(w.keptWeight()), kept);
            QCOMPARE(w.renumbering(8).value_or(QString()), refusalOf8);
            QVERIFY(!w.renumbering(w.state() == Weighing::State::Picked ? 7 : 8));
            const std::optional<double> back = w.lookUpFailed();
            QCOMPARE(back ? NumberForm(*back) : QString("-"), numberBack);
            // The number given back is the slip's own, not one typed: Enter over it looks up
            // nothing; a typed number that found nothing stays typed.
            QCOMPARE(w.looksUp("7"), !back);
        }
    }

    // A long random run of what an operator does, over a book of slips: the window's boxes are
    // played as the windows use the rules (readings, weights or noise, land where they say;
    // typing goes into a box that takes it; a kind change does what it asks; a number looked up
    // in vain after a pick gives the box the slip's own back; a save stores the boxes unless
    // refused). After every save: a stored weight changed only by the weighing the save
    // records, that weighing's weight is not 0, a new slip stores its first weighing alone, its
    // latest kind is the weighing's, and a picked slip keeps its number and its first weight.
    void randomRun_data() {
        QTest::addColumn<int>("source");
        QTest::newRow("indicator") << int(Source::Indicator);
        QTest::newRow("keyboard") << int(Source::Keyboard);
    }
    void randomRun() {
        QFETCH(int, source);
        const bool typed = Source(source) == Source::Keyboard;
        struct Slip {
            double gross = 0, tare = 0;
            QString kind;
            double number = 0;
        };
        std::map<int, Slip> book;
        int nextId = 1;
        Weighing w{Source(source)};
        double gross = 0, tare = 0;  // the weight boxes
        double number = 0;           // the slip-number box
        int onShow = 0;              // the stored slip in the window; 0 for a new one
        QRandomGenerator rng(20240305 + source);
        int saves = 0, picks = 0, renumberingsRefused = 0;
        const QStringList noise = {"5#@!x", "0007@!", "ST,GS,+0025001kg", "12.5.3", "1250 kg"};
        auto box = [&](WeightKind k) -> double& { return k == WeightKind::Gross ? gross : tare; };
        auto clear = [&] {
            w.cleared();
            gross = tare = number = 0;
            onShow = 0;
        };
        auto show = [&](int id) {
            clear();
            const Slip& s = book.at(id);
            w.shown(s.gross, s.tare, s.kind, s.number);
            gross = s.gross;
            tare = s.tare;
            number = s.number;
            onShow = id;
        };
        auto begin = [&] {
            clear();
            number = 100 + nextId;
            w.begun(qint64(number));
            // A first weighing takes the chosen weight only.
            box(w.chosen() == WeightKind::Gross ? WeightKind::Tare : WeightKind::Gross) = 0;
        };
        auto pendingOf = [&](double no) {
            for (const auto& [id, s] : book)
                if (s.number == no && (s.gross == 0 || s.tare == 0) &&
                    s.kind != KindText(w.chosen()))
                    return id;
            return 0;
        };
        for (int step = 0; step < 200000; ++step) {
            const double weight = 1000 + rng.bounded(30000);
            switch (rng.bounded(12)) {
                case 0:
                    begin();
                    break;
                case 1: {
                    const WeightKind k = rng.bounded(2) ? WeightKind::Gross : WeightKind::Tare;
                    switch (w.kindChosen(k)) {
                        case KindChange::MoveWeighing:
                            box(k == WeightKind::Gross ? WeightKind::Tare : WeightKind::Gross) = 0;
                            break;
                        case KindChange::EndPick:
                            begin();
                            break;
                        case KindChange::Nothing:
                            break;
                    }
                    break;
                }
                case 2:
                case 3: {  // a reading (a weight, or noise), or silence
                    const auto k = w.readingGoesTo();
                    if (!k || typed) break;
                    const quint32 r = rng.bounded(6);
                    const QString frame = r == 0 ? noise.at(int(rng.bounded(quint32(noise.size()))))
                                                 : QString("%1 kg").arg(weight, 6, 'f', 0, '0');
                    if (r == 1)
                        box(*k) = 0;
                    else if (const std::optional<QString> read = WeightInFrame(frame))
                        box(*k) = Val(*read);
                    break;
                }
                case 4: {  // typing, in the manual window, into a box that takes it
                    const WeightKind k = rng.bounded(2) ? WeightKind::Gross : WeightKind::Tare;
                    if (typed && w.keptWeight() != k) box(k) = weight;
                    break;
                }
                case 5:  // opened from the statement or by navigation
                    if (!book.empty()) show(1 + int(rng.bounded(quint32(book.size()))));
                    break;
                case 6: {  // picked: a pending slip whose latest weighing is not the chosen kind
                    QList<int> pending;
                    for (const auto& [id, s] : book)
                        if ((s.gross == 0 || s.tare == 0) && s.kind != KindText(w.chosen()))
                            pending << id;
                    if (pending.isEmpty()) break;
                    show(pending.at(int(rng.bounded(quint32(pending.size())))));
                    w.picked();
                    ++picks;
                    break;
                }
                case 7: {  // a number typed; with Enter it is looked up
                    number = rng.bounded(2) && !book.empty()
                                 ? book.at(1 + int(rng.bounded(quint32(book.size())))).number
                                 : 100 + rng.bounded(quint32(nextId + 5));
                    w.slipNoTyped();
                    if (rng.bounded(3) == 0) break;
                    if (const int id = pendingOf(number)) {
                        show(id);
                        w.picked();
                        ++picks;
                    } else if (const std::optional<double> own = w.lookUpFailed()) {
                        number = *own;
                    }
                    break;
                }
                default: {  // Save
                    if (w.missingWeight(gross, tare)) break;
                    if (w.renumbering(number)) {
                        ++renumberingsRefused;
                        QVERIFY(w.state() == Weighing::State::Picked &&
                                number != book.at(onShow).number);
                        break;
                    }
                    const std::optional<WeightKind> weighing = w.savedWeighing();
                    const bool picked = w.state() == Weighing::State::Picked;
                    const Slip before = onShow ? book.at(onShow) : Slip{};
                    const Slip saved{gross, tare, w.kindToStore(), number};
                    const int id = onShow ? onShow : nextId++;
                    book[id] = saved;
                    ++saves;
                    const QString where = QString("step %1").arg(step);
                    for (WeightKind k : {WeightKind::Gross, WeightKind::Tare}) {
                        const double was = k == WeightKind::Gross ? before.gross : before.tare;
                        const double now = k == WeightKind::Gross ? saved.gross : saved.tare;
                        // Typed weights are the manual window's corrections, but for a picked
                        // slip's first weight.
                        if ((!typed || picked) && now != was)
                            QVERIFY2(weighing == k,
                                     qPrintable(QString("%1: %2 changed by a save of a %3 weighing")
                                                    .arg(where, KindText(k), kindName(weighing))));
                        if (weighing == k) QVERIFY2(now != 0, qPrintable(where));
                    }
                    if (picked) QVERIFY2(saved.number == before.number, qPrintable(where));
                    if (!onShow && !typed)
                        QVERIFY2((saved.gross == 0) != (saved.tare == 0), qPrintable(where));
                    if (weighing) QCOMPARE(saved.kind, KindText(*weighing));
                    w.saved(saved.gross, saved.tare, saved.kind, saved.number);
                    clear();
                }
            }
        }
        QVERIFY2(saves > 5000 && picks > 1000 && renumberingsRefused > 100,
                 qPrintable(QString("%1 saves, %2 picks, %3 renumberings refused")
                                .arg(saves)
                                .arg(picks)
                                .arg(renumberingsRefused)));
    }
};

QTEST_MAIN(tst_Weighing)
#include "tst_weighing.moc"
