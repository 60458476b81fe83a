// Two programs saving weigh slips into one company database file at once, while a third
// connection holds a long read (a statement of every slip): no save fails, none is lost, and
// no slip number is stored twice, also when each slip's number is proposed before its save.
// Two desks completing one pending slip: the second save is refused. A re-save while another
// program's write is under way waits for it, then sees it.
#include "core/database.h"
#include "core/settings.h"
#include "tests/slips/storedslips.h"
#include "tests/support/testsupport.h"

#include <QProcess>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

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

    // Both desks picked pending slip No. 20 for its tare and weighed it; each saves. Desk 1 is
    // a slip window on the program's connection, desk 2 the slip store on a connection of its
    // own, as another program on the same file.
    void onePendingSlipOnTwoDesks_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("desk2First");
        for (const QString& w : {slipfixture::kAuto, slipfixture::kManual}) {
            QTest::addRow("desk 2 saves first / %s", qPrintable(w)) << w << true;
            QTest::addRow("desk 1 saves first / %s", qPrintable(w)) << w << false;
        }
    }
    void onePendingSlipOnTwoDesks() {
        using namespace slipfixture;
        QFETCH(QString, window);
        QFETCH(bool, desk2First);
        Env env;
        Fields pending = storedSlip(2, "Manual", 20);
        setField(pending, "GrossTare", "Gross");
        setField(pending, "TareWt", 0.0);
        setField(pending, "ToTime", "");
        addVoucher(env.db(), pending);

        auto desk1 = openWindow(window);
        lookUpPending(desk1.get(), "Tare", "20");
        QCOMPARE(box(desk1.get(), "txtVoucherID")->text(), QString("2"));
        box(desk1.get(), "txtTareWt")->setText("5300");

        auto connection = Database::open(env.home.file("Bookwell12.mdb"), DatabasePassword());
        SlipStore desk2(*connection);
        const Row picked = *desk2.storedSlip(2);
        SlipRecord weighed;
        weighed.slipType = "Auto";
        weighed.grossTare = "Tare";
        weighed.vchNo = 20;
        weighed.fromDate = QDate(2024, 3, 1);
        weighed.toDate = QDate(2024, 3, 5);
        weighed.fromTime = "08:10 AM";
        weighed.toTime = "04:00 PM";
        weighed.grossWt = 15200;
        weighed.tareWt = 5200;
        weighed.netWt = 10000;
        weighed.vehicleNo = "KA01";

        if (desk2First) QVERIFY(desk2.rewriteShownSlip(picked, weighed).written);
        save(desk1.get());
        if (!desk2First) {
            const SlipStore::ShownWrite refused = desk2.rewriteShownSlip(picked, weighed);
            QVERIFY(!refused.written);
            QCOMPARE(refused.now->value("TareWt").toDouble(), 5300.0);
            QCOMPARE(env.prompts.asked().size(), 0);
            QCOMPARE(env.row(2).number("TareWt"), 5300.0);
            return;
        }
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"Slip No. 20 was changed in another window since it was shown here: "
                             "nothing was saved. It is shown as it is now, with the entries made "
                             "here where the other window changed nothing: save again to store "
                             "them."});
        QCOMPARE(env.row(2).number("TareWt"), 5200.0);
        QCOMPARE(env.row(2).text("ToTime"), QString("04:00 PM"));
        QCOMPARE(box(desk1.get(), "txtTareWt")->text(), QString("5200"));
    }

    // A window re-saves a slip it shows while another program's write to that slip is under
    // way (its BEGIN IMMEDIATE not yet committed): the save waits for the write lock, compares
    // the slip with the row as it shows it only once it holds the lock, finds the other
    // program's change and refuses; that change stands.
    void reSaveWaitsForAWriteUnderWay_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("auto") << slipfixture::kAuto;
        QTest::newRow("manual") << slipfixture::kManual;
    }
    void reSaveWaitsForAWriteUnderWay() {
        using namespace slipfixture;
        QFETCH(QString, window);
        Env env;
        addVoucher(env.db(), storedSlip(1, slipTypeOf(window), 5));
        auto w = openWindow(window);
        QVERIFY(w->ModifyFields(1));
        typeInto(box(w.get(), "txtChallanNo"), "CH-A");

        auto other = Database::open(env.home.file("Bookwell12.mdb"), DatabasePassword());
        other->executeScript("BEGIN IMMEDIATE;");
        other->execute("UPDATE Voucher SET VehicleNo = 'KA99' WHERE VoucherID = 1");
        // The other program commits at the moment this window's save waits for the lock.
        struct Waiting {
            Database* other;
            int waits = 0;
            QString failed;
        } waiting{other.get()};
        sqlite3_busy_handler(
            env.db().handle(),
            [](void* p, int) {
                auto* waiting = static_cast<Waiting*>(p);
                if (waiting->waits++ == 0) {
                    try {
                        waiting->other->executeScript("COMMIT;");
                    } catch (const RuntimeError& e) {
                        waiting->failed = e.description();
                        return 0;
                    }
                }
                return 1;
            },
            &waiting);
        save(w.get());
        sqlite3_busy_timeout(env.db().handle(), 60000);
        QCOMPARE(waiting.failed, QString());
        QVERIFY(waiting.waits > 0);
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"Slip No. 5 was changed in another window since it was shown here: "
                             "nothing was saved. It is shown as it is now, with the entries made "
                             "here where the other window changed nothing: save again to store "
                             "them."});
        QCOMPARE(env.row(1).text("VehicleNo"), QString("KA99"));
        QCOMPARE(env.row(1).text("PurchaseBillNo"), QString("CH"));
        QCOMPARE(combo(w.get(), "cboVehicleNo")->currentText(), QString("KA99"));
    }
};

QTEST_MAIN(tst_TwoPrograms)
#include "tst_twoprograms.moc"
