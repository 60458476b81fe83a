/*
 * Tests refresh::CompactInPlace on company databases bloated by deleted slips. It must shrink the
 * file while keeping every row and the key, refuse a damaged or missing file without touching it,
 * and cope with a second connection that is idle, reading or inside a write transaction. Each test
 * builds a Bloated fixture, whose members run in declaration order: copy the delivered database,
 * bloat it, record its size and contents, then open the main program's connection if asked. Checks
 * compare file bytes, table contents and the folder's listing, so that a refusal is seen to leave
 * everything as it was.
 */
#include "core/runtimeerror.h"
#include "tests/tools/companytree.h"
#include "tools/refresh/compaction.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tolvane;
using namespace tolvane::test;

class tst_Compaction : public QObject {
    Q_OBJECT

    // A short wait, so that a refusal comes at once; a held lock is refused after any wait.
    static constexpr int kWaitMs = 50;

    // A company database grown by slips that were deleted again, and, when open, the main
    // program's connection to it.
    struct Bloated {
        QTemporaryDir folder;
        QString path =
            placeCompany(folder.path(), QStringLiteral("Alpha"), QStringLiteral("2026-04-01"));
        // The comma operator runs addDeletedSlips before the size is read, so size is the bloated
        // size: 3000 slips with 200-character narrations were written and only five remain.
        qint64 size = (addDeletedSlips(path), QFileInfo(path).size());
        // Read after bloating and before main opens, so the expected contents hold the five
        // remaining slips.
        QStringList before = contents(path);
        std::shared_ptr<Database> main;

        // All member initialisers have run before this body, so main opens a file that is already
        // bloated.
        explicit Bloated(bool open) {
            if (open) main = Database::open(path, DatabasePassword());
        }
        // The file must end under a quarter of its bloated size; a 1,000,000-byte file has to come
        // out below 250,000 bytes.
        bool shrank() const { return QFileInfo(path).size() * 4 < size; }
        refresh::CompactOutcome compact() const {
            return refresh::CompactInPlace(path, DatabasePassword(), kWaitMs);
        }
    };

private slots:
    void shrinksAndKeepsDataAndKey() {
        Bloated db(false);
        QVERIFY(db.compact().fileShrunk);
        QVERIFY(db.shrank());
        QCOMPARE(contents(db.path), db.before);
        // The compacted file still needs its key: opening it with another one throws.
        QVERIFY_THROWS_EXCEPTION(RuntimeError,
                                 Database::open(db.path, QStringLiteral("wrong key")));
        // Only the database is left in the folder, with no temporary or journal file beside it.
        QCOMPARE(folderEntries(db.folder.path()), QStringList({QStringLiteral("Bookwell12.mdb")}));
    }

    void damagedFileIsRefusedUnchanged_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<long>("number");
        // Damage to the first page is expected as err::BadPassword rather than as damage, so its
        // description is not checked below.
        QTest::newRow("first page") << 1 << 1 << err::BadPassword;
        // damagePages counts pages of 1024 bytes by default and overwrites 16 bytes in the middle
        // of each of pages 2 to 40.
        QTest::newRow("tables' pages") << 2 << 40 << 11L;
        // The engine reports these with its error 1 ("SQL logic error or missing database", or
        // "malformed database schema"), not as damage.
        QTest::newRow("a page the check cannot read") << 12 << 12 << 11L;
        QTest::newRow("the schema's page") << 10 << 10 << 11L;
    }
    void damagedFileIsRefusedUnchanged() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(long, number);
        Bloated db(false);
        damagePages(db.path, first, last);
        // The damaged bytes become the baseline, so a refusal must not repair or rewrite any of
        // them.
        const QByteArray damaged = fileBytes(db.path);
        try {
            db.compact();
            QFAIL("a damaged file was compacted");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), number);
            // Only error 11 carries the damage wording; the BadPassword row checks the number
            // alone.
            if (number == 11)
                QVERIFY2(e.description().startsWith("The database file is damaged, so it was not "
                                                    "refreshed and is left as it was: "),
                         qPrintable(e.description()));
        }
        QVERIFY(fileBytes(db.path) == damaged);
        QCOMPARE(folderEntries(db.folder.path()), QStringList({QStringLiteral("Bookwell12.mdb")}));
    }

    void missingFileIsReported() {
        QTemporaryDir folder;
        try {
            refresh::CompactInPlace(folder.filePath(QStringLiteral("Bookwell12.mdb")),
                                    DatabasePassword(), kWaitMs);
            QFAIL("no error");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.number(), err::FileNotFound);
        }
        // Looking for a missing file must not create it or anything else in the folder.
        QCOMPARE(folderEntries(folder.path()), QStringList());
    }

    // The main program keeps its connection open all day.
    void otherProgramIdle() {
        Bloated db(true);
        QVERIFY(db.compact().fileShrunk);
        QVERIFY(db.shrank());
        // Read through the connection that stayed open, so it must see the same rows in the
        // compacted file.
        QCOMPARE(contents(*db.main), db.before);
        // A write made on the old connection after compaction must end up in the file exactly
        // once, as the count below shows.
        db.main->addRow(QStringLiteral("Items"),
                        {{QStringLiteral("ItemName"), QStringLiteral("Wheat")}});
        db.main.reset();
        QCOMPARE(contents(db.path).count(QStringLiteral("Items|1|Wheat|")), 1);
    }

    // A read under way keeps its rows; the file shrinks once the reader lets go of it.
    void otherProgramReading() {
        Bloated db(true);
        QStringList read;
        // Starts true so that the check below fails if the callback never ran.
        bool shrunk = true;
        db.main->forEach(QStringLiteral("SELECT VehicleNo FROM Voucher ORDER BY VoucherID"), {},
                         [&](const Row& r) {
                             // Compaction runs from inside the callback, on the first row, while
                             // the read still holds the file.
                             if (read.isEmpty()) shrunk = db.compact().fileShrunk;
                             read << r.at(0).toString();
                             return true;
                         });
        // The reader's hold keeps the file from shrinking then, yet the call does not throw.
        QVERIFY(!shrunk);
        QCOMPARE(read.size(), 5);
        QCOMPARE(read.last(), QStringLiteral("PB10 AX 5"));
        QCOMPARE(contents(*db.main), db.before);
        db.main.reset();
        // Letting go of the reader is enough for the file to shrink; compact is not called again.
        QVERIFY(db.shrank());
        QCOMPARE(contents(db.path), db.before);
    }

    // A save under way is waited for, then the compaction is refused with nothing changed, and
    // the save completes.
    void otherProgramWriting() {
        Bloated db(true);
        const QByteArray bytes = fileBytes(db.path);
        {
            // An open write transaction with a pending row, so the compaction has to wait kWaitMs
            // and give up.
            Transaction save(*db.main);
            db.main->addRow(QStringLiteral("Items"),
                            {{QStringLiteral("ItemName"), QStringLiteral("Wheat")}});
            try {
                db.compact();
                QFAIL("compacted during a save");
            } catch (const RuntimeError& e) {
                // Error 5 is expected, with a description that names another program.
                QCOMPARE(e.number(), 5L);
                QVERIFY(e.description().contains(QStringLiteral("another program")));
            }
            QVERIFY(fileBytes(db.path) == bytes);
            // The save commits after the refusal, and its row is kept below.
            save.commit();
        }
        db.main.reset();
        QCOMPARE(contents(db.path).count(QStringLiteral("Items|1|Wheat|")), 1);
        QCOMPARE(folderEntries(db.folder.path()), QStringList({QStringLiteral("Bookwell12.mdb")}));
    }
};

QTEST_MAIN(tst_Compaction)
#include "tst_compaction.moc"
