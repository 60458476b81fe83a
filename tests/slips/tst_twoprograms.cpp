// Two programs saving weigh slips into one company database file at once, while a third
// connection holds a long read (a statement of every slip): no save fails, none is lost, and
// no slip number is stored twice, also when each slip's number is proposed before its save.
#include "core/database.h"
#include "core/settings.h"
#include "tests/support/testsupport.h"

#include <QProcess>
#include <QtTest>

using namespace tolvane;
using namespace tolvane::test;

class tst_TwoPrograms : public QObject {
    Q_OBJECT
private slots:
    void saveAtOnceWithoutFailureOrLoss_data() {
        QTest::addColumn<QStringList>("mode");
        QTest::newRow("numbered in the save") << QStringList{};
        QTest::newRow("numbered before the save") << QStringList{"proposed"};
    }
    void saveAtOnceWithoutFailureOrLoss() {
        QFETCH(QStringList, mode);
        TestHome home;
        const QString path = home.file(QStringLiteral("Bookwell12.mdb"));
        auto reader = Database::open(path, DatabasePassword());
        reader->executeScript(QStringLiteral("BEGIN;"));
        const QVariant before = reader->scalar(QStringLiteral("SELECT count(*) FROM Voucher"));

        QProcess a, b;
        for (auto [process, mark] : {std::pair{&a, "A"}, std::pair{&b, "B"}})
            process->start(QStringLiteral(TOLVANE_SLIPSAVER),
                           QStringList{path, QStringLiteral("1000"), QString::fromLatin1(mark)} +
                               mode);
        for (QProcess* process : {&a, &b}) {
            QVERIFY(process->waitForFinished(120000));
            QCOMPARE(QString::fromLocal8Bit(process->readAllStandardError()), QString());
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }
        // The long read kept its view and held nobody off.
        QCOMPARE(reader->scalar(QStringLiteral("SELECT count(*) FROM Voucher")), before);
        reader->executeScript(QStringLiteral("COMMIT;"));

        const auto totals = reader->firstRow(QStringLiteral(
            "SELECT count(*), count(DISTINCT VoucherID), count(DISTINCT VchNo), "
            "count(DISTINCT VehicleNo) FROM Voucher WHERE TransactionType = 'Weight Slip'"));
        for (int i = 0; i < 4; ++i) QCOMPARE(totals->at(i).toInt(), 2000);
        // Each program's slips are all there, numbered in the order it saved them. (How the
        // two programs' saves interleave is the engine's affair: it queues no one, so one
        // program may wait out all of the other's saves.)
        QHash<QChar, int> next{{QLatin1Char('A'), 1}, {QLatin1Char('B'), 1}};
        reader->forEach(QStringLiteral("SELECT VehicleNo FROM Voucher ORDER BY VoucherID"), {},
                        [&](const Row& r) {
                            const QString vehicle = r.at(0).toString();
                            return vehicle.mid(2).toInt() == next[vehicle.at(0)]++;
                        });
        QCOMPARE(next.value(QLatin1Char('A')), 1001);
        QCOMPARE(next.value(QLatin1Char('B')), 1001);
    }
};

QTEST_MAIN(tst_TwoPrograms)
#include "tst_twoprograms.moc"
