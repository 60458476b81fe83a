#include "core/database.h"
#include "core/runtimeerror.h"
#include "core/settings.h"
#include "datacare/clshuffman.h"
#include "datacare/snapshot.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <functional>

using namespace tolvane;
using namespace tolvane::test;

namespace {

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

void addSlips(Database& db, int from, int to, int textLength = 20) {
    for (int id = from; id <= to; ++id)
        db.addRow(QStringLiteral("Voucher"),
                  {{QStringLiteral("VoucherID"), id},
                   {QStringLiteral("TransactionType"), QStringLiteral("Weight Slip")},
                   {QStringLiteral("VehicleNo"), QString(textLength, QLatin1Char('A' + id % 26))}});
}

// The snapshot written beside the database and opened: it must pass the engine's own check.
std::shared_ptr<Database> openedCopy(Database& db, const QString& path) {
    WriteEncryptedSnapshot(db, path);
    auto copy = Database::open(path, DatabasePassword());
    const QString check = copy->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (check != QLatin1String("ok")) qFatal("the snapshot is damaged: %s", qPrintable(check));
    return copy;
}

qint64 slipCount(Database& db) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM Voucher")).toLongLong();
}

}  // namespace

class tst_Snapshot : public QObject {
    Q_OBJECT

private slots:
    void snapshotOpensWithTheKeyAndHoldsTheRows() {
        TestHome home;
        auto db = Database::open(home.file(QStringLiteral("Bookwell12.mdb")), DatabasePassword());
        for (int id = 1; id <= 300; ++id)
            db->addRow(QStringLiteral("Voucher"),
                       {{QStringLiteral("VoucherID"), id},
                        {QStringLiteral("TransactionType"), QStringLiteral("Weight Slip")},
                        {QStringLiteral("VehicleNo"), QStringLiteral("MH12 AB %1").arg(id)},
                        {QStringLiteral("NetWt"), id * 10.5}});
        db->executeScript(QStringLiteral("PRAGMA user_version = 7;"));
        // A quote in the folder name must not break the statement.
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("it's here")));
        const QString path = home.file(QStringLiteral("it's here/snap.db"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file");
        old.close();

        WriteEncryptedSnapshot(*db, path);

        QVERIFY(!db->inTransaction());
        QCOMPARE(QDir(home.file(QStringLiteral("it's here"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("snap.db")});
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
        const QByteArray bytes = fileBytes(path);
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("MH12 AB"));
        auto copy = Database::open(path, DatabasePassword());
        QCOMPARE(contents(*copy), contents(*db));
        QCOMPARE(copy->scalar(QStringLiteral("PRAGMA user_version")).toInt(), 7);
        QCOMPARE(copy->scalar(QStringLiteral("SELECT count(*) FROM Voucher")).toInt(), 300);
        copy.reset();
        QCOMPARE(raised([&] { Database::open(path, QStringLiteral("wrong key")); }),
                 err::BadPassword);

        // The snapshot goes through the backup coder unchanged (opening it above may have
        // switched its journal mode, so compare with the file as coded).
        const QByteArray coded = fileBytes(path);
        ScriptedPrompter prompts;
        clsHuffman h;
        h.EncodeFile(path, home.file(QStringLiteral("snap.bk")));
        h.DecodeFileTo(home.file(QStringLiteral("snap.bk")), home.file(QStringLiteral("back.db")));
        QCOMPARE(prompts.asked().size(), 0);
        QVERIFY(fileBytes(home.file(QStringLiteral("back.db"))) == coded);
    }

    // Saves still in the log are in the copy; the pages of a transaction not yet committed,
    // which the engine has already spilled into the log, are not.
    void holdsTheLogUpToItsLastCommit() {
        TestHome home;
        const QString path = home.file(QStringLiteral("Bookwell12.mdb"));
        auto writer = Database::open(path, DatabasePassword());
        writer->executeScript(
            QStringLiteral("PRAGMA wal_autocheckpoint = 0; PRAGMA cache_size = 10;"));
        addSlips(*writer, 1, 200);
        auto reader = Database::open(path, DatabasePassword());
        const qint64 committedLog = fileSize(path + QStringLiteral("-wal"));
        {
            Transaction open(*writer);
            addSlips(*writer, 201, 2200, 300);
            QVERIFY(fileSize(path + QStringLiteral("-wal")) > committedLog);
            QCOMPARE(slipCount(*openedCopy(*reader, home.file(QStringLiteral("a.db")))), 200);
            open.commit();
        }
        QCOMPARE(slipCount(*openedCopy(*reader, home.file(QStringLiteral("b.db")))), 2200);
    }

    // After a checkpoint the log starts over from its beginning; the frames of the round before
    // still lie behind the new ones and must not count.
    void ignoresAnEarlierRoundOfTheLog() {
        TestHome home;
        const QString path = home.file(QStringLiteral("Bookwell12.mdb"));
        auto writer = Database::open(path, DatabasePassword());
        writer->executeScript(QStringLiteral("PRAGMA wal_autocheckpoint = 0;"));
        addSlips(*writer, 1, 300, 200);
        writer->executeScript(QStringLiteral("PRAGMA wal_checkpoint(RESTART);"));
        const qint64 earlierRound = fileSize(path + QStringLiteral("-wal"));
        writer->execute(QStringLiteral("DELETE FROM Voucher WHERE VoucherID > 100"));
        QCOMPARE(fileSize(path + QStringLiteral("-wal")), earlierRound);
        auto reader = Database::open(path, DatabasePassword());
        auto copy = openedCopy(*reader, home.file(QStringLiteral("copy.db")));
        QCOMPARE(slipCount(*copy), 100);
        // A file without a log (the rollback journal) is copied as it lies.
        writer.reset();
        reader->executeScript(QStringLiteral("PRAGMA journal_mode = DELETE;"));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
        QCOMPARE(slipCount(*openedCopy(*reader, home.file(QStringLiteral("plain.db")))), 100);
    }

    // Another program saves slips while copies are taken: every copy opens, passes the engine's
    // check and holds the slips saved before it, numbered without a gap.
    void consistentWhileAnotherProgramWrites() {
        TestHome home;
        const QString path = home.file(QStringLiteral("Bookwell12.mdb"));
        QProcess writer;
        writer.start(QStringLiteral(TOLVANE_SLIPSAVER),
                     {path, QStringLiteral("600"), QStringLiteral("W")});
        QVERIFY(writer.waitForStarted());
        auto db = Database::open(path, DatabasePassword());
        qint64 last = 0;
        int midway = 0;
        bool ended = false;
        while (!ended) {
            ended = writer.waitForFinished(0);  // one more copy after the writer ends
            auto copy = openedCopy(*db, home.file(QStringLiteral("snap.db")));
            const auto r = copy->firstRow(QStringLiteral(
                "SELECT count(*), max(VoucherID), count(DISTINCT VchNo) FROM Voucher"));
            const qint64 n = r->at(0).toLongLong();
            QCOMPARE(r->at(1).toLongLong(), n);
            QCOMPARE(r->at(2).toLongLong(), n);
            QVERIFY(n >= last);
            last = n;
            if (n > 0 && n < 600) ++midway;
        }
        QCOMPARE(writer.exitCode(), 0);
        QCOMPARE(last, 600);
        QVERIFY(midway > 0);
    }

    void refusedInsideATransaction() {
        TestHome home;
        auto db = Database::open(home.file(QStringLiteral("Bookwell12.mdb")), DatabasePassword());
        const QString path = home.file(QStringLiteral("snap.db"));
        const QStringList before = QDir(home.path()).entryList(QDir::Files);
        {
            Transaction t(*db);
            QVERIFY(raised([&] { WriteEncryptedSnapshot(*db, path); }) != 0);
            QVERIFY(db->inTransaction());
        }
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), before);
        // A folder that does not exist: an error, and the connection is left as it was.
        QVERIFY(raised([&] {
                    WriteEncryptedSnapshot(*db, home.file(QStringLiteral("no/snap.db")));
                }) != 0);
        QCOMPARE(db->query(QStringLiteral("PRAGMA database_list")).recordCount(), 1);
    }

private:
    static long raised(const std::function<void()>& body) {
        try {
            body();
        } catch (const RuntimeError& e) {
            return e.number() ? e.number() : -1;
        }
        return 0;
    }
};

QTEST_MAIN(tst_Snapshot)
#include "tst_snapshot.moc"
