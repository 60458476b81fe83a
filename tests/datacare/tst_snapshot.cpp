#include "core/database.h"
#include "core/runtimeerror.h"
#include "core/settings.h"
#include "datacare/clshuffman.h"
#include "datacare/snapshot.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

using namespace tolvane;
using namespace tolvane::test;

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
