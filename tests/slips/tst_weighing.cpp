// The weighing rules without a window: the weight arithmetic, what each state decides, and a long
// random run of operator actions over a small book of slips, checked after every save.
#include "slips/weighing.h"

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
            w.shown(p[1].toDouble(), p[2].toDouble(), p[3]);
        else if (p[0] == "pick")
            w.picked();
        else if (p[0] == "save")
            w.saved(p[1].toDouble(), p[2].toDouble(), p[3]);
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

    // A long random run of what an operator does, over a book of slips: the window's boxes are
    // played as the windows use the rules (readings land where they say, a kind change does
    // what it asks, a save stores the boxes unless refused). After every save: a stored weight
    // changed only by the weighing the save records, that weighing's weight is not 0, a new
    // slip stores its first weighing alone, and its latest kind is the weighing's.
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
        };
        std::map<int, Slip> book;
        int nextId = 1;
        Weighing w{Source(source)};
        double gross = 0, tare = 0;  // the weight boxes
        int onShow = 0;              // the stored slip in the window; 0 for a new one
        QRandomGenerator rng(20240305 + source);
        int saves = 0;
        auto box = [&](WeightKind k) -> double& { return k == WeightKind::Gross ? gross : tare; };
        auto clear = [&] {
            w.cleared();
            gross = tare = 0;
            onShow = 0;
        };
        auto show = [&](int id) {
            clear();
            const Slip& s = book.at(id);
            w.shown(s.gross, s.tare, s.kind);
            gross = s.gross;
            tare = s.tare;
            onShow = id;
        };
        auto begin = [&] {
            clear();
            w.begun(std::nullopt);
            // A first weighing takes the chosen weight only.
            box(w.chosen() == WeightKind::Gross ? WeightKind::Tare : WeightKind::Gross) = 0;
        };
        for (int step = 0; step < 200000; ++step) {
            const double weight = 1000 + rng.bounded(30000);
            switch (rng.bounded(10)) {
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
                case 3:  // a reading, or silence
                    if (const auto k = w.readingGoesTo(); k && !typed)
                        box(*k) = rng.bounded(5) ? weight : 0;
                    break;
                case 4:  // typing, in the manual window
                    if (typed) box(rng.bounded(2) ? WeightKind::Gross : WeightKind::Tare) = weight;
                    break;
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
                    break;
                }
                default: {  // Save
                    if (w.missingWeight(gross, tare)) break;
                    const std::optional<WeightKind> weighing = w.savedWeighing();
                    const Slip before = onShow ? book.at(onShow) : Slip{};
                    const Slip saved{gross, tare, w.kindToStore()};
                    const int id = onShow ? onShow : nextId++;
                    book[id] = saved;
                    ++saves;
                    for (WeightKind k : {WeightKind::Gross, WeightKind::Tare}) {
                        const double was = k == WeightKind::Gross ? before.gross : before.tare;
                        const double now = k == WeightKind::Gross ? saved.gross : saved.tare;
                        // Typed weights are the manual window's corrections.
                        if (!typed && now != was)
                            QVERIFY2(
                                weighing == k,
                                qPrintable(QString("step %1: %2 changed by a save of a %3 weighing")
                                               .arg(step)
                                               .arg(KindText(k), kindName(weighing))));
                        if (weighing == k)
                            QVERIFY2(now != 0, qPrintable(QString("step %1").arg(step)));
                    }
                    if (!onShow && !typed)
                        QVERIFY2((saved.gross == 0) != (saved.tare == 0),
                                 qPrintable(QString("step %1").arg(step)));
                    if (weighing) QCOMPARE(saved.kind, KindText(*weighing));
                    w.saved(saved.gross, saved.tare, saved.kind);
                    clear();
                }
            }
        }
        QVERIFY2(saves > 5000, qPrintable(QString::number(saves)));
    }
};

QTEST_MAIN(tst_Weighing)
#include "tst_weighing.moc"
