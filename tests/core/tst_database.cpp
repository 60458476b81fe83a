/*
 * Exercises the Database wrapper over the SQLCipher build of SQLite, each test in its own TestHome
 * holding the program's database files. company() opens the company file with the configured
 * password. Slips are written into Voucher with addSlip and read back with vehicles(), so each
 * check passes through the wrapper's binding, query and row callbacks. The tests cover text
 * comparison, date storage, the comparison of stored values, and how opens fail or fall back to
 * read-only on damaged or protected files without changing them. They also cover the switch to
 * write-ahead logging, recordsets across connections, transactions, numbering and the module-level
 * connections in dbModule.
 */
#include "core/database.h"
#include "core/dbmodule.h"
#include "core/settings.h"
#include "tests/support/testsupport.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace tolvane;
using namespace tolvane::test;

class tst_Database : public QObject {
    Q_OBJECT

    std::shared_ptr<Database> company(const TestHome& home) {
        // Every call opens a new connection to the company file.
        return Database::open(home.file(QStringLiteral("Bookwell12.mdb")), DatabasePassword());
    }
    static void addSlip(Database& db, qint64 id, const QVariant& vehicle,
                        const QVariant& date = QVariant()) {
        // Each slip gets a fixed id and type, with the vehicle and date as given; a default
        // QVariant stores Null.
        db.addRow(QStringLiteral("Voucher"), {{QStringLiteral("VoucherID"), id},
                                              {QStringLiteral("TransactionType"),
                                               QStringLiteral("Weight Slip")},
                                              {QStringLiteral("VehicleNo"), vehicle},
                                              {QStringLiteral("FromDate"), date}});
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        // A file that cannot be opened yields empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList vehicles(Database& db, const QString& sql, const Params& p = {}) {
        QStringList out;
        // Collects column 0 of each row as text, in query order.
        db.forEach(sql, p, [&](const Row& r) {
            out << r.at(0).toString();
            return true;
        });
        return out;
    }

private slots:
    void textComparesWithoutCase() {
        TestHome home;
        auto db = company(home);
        addSlip(*db, 1, QStringLiteral("mh12AB"));
        addSlip(*db, 2, QStringLiteral("B7"));
        addSlip(*db, 3, QStringLiteral("MH12ab"));
        addSlip(*db, 4, QStringLiteral("a9"));
        // Equality ignores case, so both spellings of the vehicle number match the bound
        // upper-case value.
        QCOMPARE(vehicles(*db, QStringLiteral("SELECT VehicleNo FROM Voucher WHERE VehicleNo = ? "
                                              "ORDER BY VoucherID"),
                          {QStringLiteral("MH12AB")}),
                 QStringList({QStringLiteral("mh12AB"), QStringLiteral("MH12ab")}));
        // DISTINCT folds the two case variants into one, leaving three values out of four rows.
        QCOMPARE(vehicles(*db, QStringLiteral("SELECT DISTINCT VehicleNo FROM Voucher ORDER BY "
                                              "VehicleNo"))
                     .size(),
                 3);
        const QStringList ordered =
            vehicles(*db, QStringLiteral("SELECT VehicleNo FROM Voucher ORDER BY VehicleNo, VoucherID"));
        // Ordering also ignores case, so "a9" sorts before "B7".
        QCOMPARE(ordered.first(), QStringLiteral("a9"));
        QCOMPARE(ordered.at(1), QStringLiteral("B7"));
    }

    void betweenAndLike_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Params>("params");
        QTest::addColumn<QStringList>("expected");
        const QString between =
            QStringLiteral("SELECT VehicleNo FROM Voucher WHERE FromDate BETWEEN ? AND ? ORDER BY VoucherID");
        // One day is used for both rows: the first is stored at midnight, the second at 9:30.
        const QDate day(2026, 3, 5);
        // A stored time of day lies after the day's midnight, as the old engine had it.
        QTest::newRow("same day") << between << Params{day, day} << QStringList{"midnight"};
        QTest::newRow("to next day") << between << Params{day, day.addDays(1)}
                                     << QStringList{"midnight", "morning"};
        const QString like = QStringLiteral(
            "SELECT VehicleNo FROM Voucher WHERE VehicleNo LIKE ? ESCAPE '\\' ORDER BY VoucherID");
        // likeLiteral escapes % and _ with the backslash named in ESCAPE; only the appended % is a
        // wildcard.
        QTest::newRow("percent is literal")
            << like << Params{likeLiteral(QStringLiteral("AB%")) + QStringLiteral("%")}
            << QStringList{"AB%1"};
        QTest::newRow("underscore is literal")
            << like << Params{likeLiteral(QStringLiteral("a_")) + QStringLiteral("%")}
            << QStringList{"A_2"};
        // The prefix matches without regard to case, and "A_2" and "AX2" do not start with "ab".
        QTest::newRow("prefix without case")
            << like << Params{likeLiteral(QStringLiteral("ab")) + QStringLiteral("%")}
            << QStringList{"AB%1", "ABX1"};
    }
    void betweenAndLike() {
        QFETCH(QString, sql);
        QFETCH(Params, params);
        QFETCH(QStringList, expected);
        TestHome home;
        auto db = company(home);
        addSlip(*db, 1, QStringLiteral("midnight"), QDate(2026, 3, 5));
        addSlip(*db, 2, QStringLiteral("morning"), QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
        addSlip(*db, 3, QStringLiteral("AB%1"), QDate(2026, 3, 4));
        addSlip(*db, 4, QStringLiteral("ABX1"), QDate(2026, 3, 7));
        addSlip(*db, 5, QStringLiteral("A_2"), QDate(2026, 3, 7));
        addSlip(*db, 6, QStringLiteral("AX2"), QDate(2026, 3, 7));
        QCOMPARE(vehicles(*db, sql, params), expected);
    }

    void storedDatesRoundTrip() {
        // A time of exactly midnight is stored as the date alone.
        QCOMPARE(dateTimeToStored(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), QStringLiteral("2026-01-02"));
        // Any other time is stored as the date, a space, and the time to the second.
        QCOMPARE(dateTimeToStored(QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5))),
                 QStringLiteral("2026-01-02 13:04:05"));
        QCOMPARE(storedToDateTime(QStringLiteral("2026-01-02 13:04:05")),
                 QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5)));
        // A Null or unparsable stored value reads back as an invalid QDateTime.
        QVERIFY(!storedToDateTime(QVariant()).isValid());
        QVERIFY(!storedToDateTime(QStringLiteral("yesterday")).isValid());
    }

    // A stored value compared with the one read before: a Null and the empty value of a type are
    // one value, anything else counts its kind and letter case.
    void sameStoredValues_data() {
        QTest::addColumn<QVariant>("was");
        QTest::addColumn<QVariant>("is");
        QTest::addColumn<bool>("same");
        const QVariant null;
        // clang-format off
        QTest::newRow("Null and the empty text") << null << QVariant(QString("")) << true;
        QTest::newRow("0 and Null") << QVariant(qint64(0)) << null << true;
        QTest::newRow("0.0 and Null") << QVariant(0.0) << null << true;
        QTest::newRow("Null and Null") << null << null << true;
        QTest::newRow("Null and a text") << null << QVariant(QString("x")) << false;
        QTest::newRow("5 and Null") << QVariant(qint64(5)) << null << false;
        // The empty text and 0 are empty values of different types, so they differ.
        QTest::newRow("the empty text and 0") << QVariant(QString("")) << QVariant(qint64(0)) << false;
        QTest::newRow("texts in other case") << QVariant(QString("ab")) << QVariant(QString("AB")) << false;
        QTest::newRow("the same number") << QVariant(2.675) << QVariant(2.675) << true;
        // A whole number and a real count as different kinds even when equal in value.
        QTest::newRow("a whole number and a real") << QVariant(qint64(5)) << QVariant(5.0) << false;
        // clang-format on
    }
    void sameStoredValues() {
        QFETCH(QVariant, was);
        QFETCH(QVariant, is);
        QFETCH(bool, same);
        QCOMPARE(sameStoredValue(was, is), same);
    }

    void openFailures() {
        TestHome home;
        const QString missing = home.file(QStringLiteral("Nowhere.mdb"));
        try {
            Database::open(missing, DatabasePassword());
            QFAIL("opened a missing file");
        } catch (const RuntimeError& e) {
            // A missing file raises FileNotFound, and the description names the full path.
            QCOMPARE(e.number(), err::FileNotFound);
            QVERIFY(e.description().contains(missing));
        }
        // The failed open must not create the file.
        QVERIFY(!QFile::exists(missing));

        const QString keyed = home.file(QStringLiteral("Bookwell12.mdb"));
        // Both a wrong key and no key are refused.
        for (const QString& key : {QStringLiteral("wrong"), QString()}) {
            try {
                Database::open(keyed, key);
                QFAIL("opened the company file without its key");
            } catch (const RuntimeError& e) {
                QVERIFY(!e.description().isEmpty());
            }
        }
        // The right key opens the same file.
        QVERIFY(Database::open(keyed, DatabasePassword())->hasRow(QStringLiteral("SELECT * FROM Options")));
    }

    // Each unusable file fails the open with its cause and its name. The open for reading
    // only leaves it exactly as it was: no journal mode written, no log checkpointed into it.
    void unusableFilesAreLeftAsTheyWere_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("description");  // %1: the file
        QTest::newRow("unreadable")
            << "unreadable" << qint64(err::CannotOpen)
            << "The file 'Bookwell12.mdb' in the folder '%2' cannot be opened: Permission denied.";
        // These two cases are reported under the number 11, with the cause after the file name.
        QTest::newRow("empty") << "empty" << qint64(11) << "The file '%1' is damaged: it is empty.";
        QTest::newRow("cut short")
            << "cut" << qint64(11) << "The file '%1' is damaged: database disk image is malformed.";
        QTest::newRow("wrong key")
            << "key" << qint64(err::BadPassword)
            << "Not a valid password. The database password does not open '%1' (or the file is "
               "not a database).";
    }
    void unusableFilesAreLeftAsTheyWere() {
        QFETCH(QString, damage);
        QFETCH(qint64, number);
        QFETCH(QString, description);
        TestHome home;
        const QString path = home.file(QStringLiteral("Bookwell12.mdb"));
        {
            // Some saves still in the log, so that a close would checkpoint them.
            auto db = company(home);
            // Automatic checkpoints are off, so the 50 slips stay in the -wal file instead of
            // reaching the main file.
            db->executeScript(QStringLiteral("PRAGMA wal_autocheckpoint = 0;"));
            for (int id = 1; id <= 50; ++id) addSlip(*db, id, QStringLiteral("KA01"));
            // The file and its log are copied while the connection is still open, before closing
            // could checkpoint the log.
            QFile::copy(path, path + QStringLiteral(".copy"));
            QFile::copy(path + QStringLiteral("-wal"), path + QStringLiteral(".copy-wal"));
        }
        // The copies replace the checkpointed file, so the file on disk has pages still waiting in
        // its log.
        QFile::remove(path);
        QFile::rename(path + QStringLiteral(".copy"), path);
        QFile::rename(path + QStringLiteral(".copy-wal"), path + QStringLiteral("-wal"));
        // Clearing every permission bit makes the file unreadable.
        if (damage == QLatin1String("unreadable")) QFile::setPermissions(path, {});
        if (damage == QLatin1String("empty")) QFile::resize(path, 0);
        // Halving the size cuts through the page data, so the engine reports the file as
        // malformed.
        if (damage == QLatin1String("cut")) QFile::resize(path, QFileInfo(path).size() / 2);
        const QString key =
            damage == QLatin1String("key") ? QStringLiteral("wrong") : DatabasePassword();
        // The unchanged bytes are taken after damaging the file, to compare against the read-only
        // open.
        const QByteArray before = bytes(path);
        for (bool readOnly : {true, false}) {
            try {
                // Both kinds of open must fail with the same number and description.
                readOnly ? Database::openReadOnly(path, key) : Database::open(path, key);
                QFAIL("opened an unusable file");
            } catch (const RuntimeError& e) {
                QCOMPARE(e.number(), number);
                // %1 becomes the full path and %2 the folder, as the descriptions in the table
                // expect.
                QCOMPARE(e.description(), QString(description)
                                              .replace(QStringLiteral("%1"), path)
                                              .replace(QStringLiteral("%2"), home.path()));
            }
            // Only the read-only open is required to leave the file byte for byte as it was.
            if (readOnly) QCOMPARE(bytes(path), before);
        }
    }

    // A file marked read-only opens for reading, even for root; nothing can change it.
    void readOnlyFile() {
        TestHome home;
        const QString path = home.file(QStringLiteral("Bookwell12.mdb"));
        QVERIFY(Database::writableFile(path));
        QVERIFY(!company(home)->isReadOnly());
        // Read for owner and group only, with no write bit.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
        const QByteArray before = bytes(path);
        QVERIFY(!Database::writableFile(path));
        // The ordinary open falls back to read-only instead of failing.
        auto db = company(home);
        QVERIFY(db->isReadOnly());
        QVERIFY(db->hasRow(QStringLiteral("SELECT * FROM Options")));
        // Any write through the read-only connection throws.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, addSlip(*db, 1, QStringLiteral("KA01")));
        db.reset();
        // Closing leaves the file unchanged, so nothing was checkpointed or rewritten.
        QCOMPARE(bytes(path), before);
    }

    // As an ordinary user (root ignores the bits): a file or a folder that may not be written
    // is read, and left exactly as it was, with nothing beside it; one that cannot be read at
    // all is refused with the file, its folder and the cause. Once writable, all is normal.
    void permissions_data() {
        QTest::addColumn<unsigned>("fileMode");
        QTest::addColumn<unsigned>("folderMode");
        QTest::addColumn<QString>("refusal");  // empty: read; %1 the folder
        // Modes are octal permission bits.
        QTest::newRow("file read-only") << 0444u << 0700u << QString();
        QTest::newRow("folder read-only") << 0600u << 0500u << QString();
        QTest::newRow("both read-only") << 0444u << 0500u << QString();
        // 0200 lets the owner write but not read, so the file cannot be opened at all.
        QTest::newRow("file unreadable")
            << 0200u << 0700u
            << "The file 'Bookwell12.mdb' in the folder '%1' cannot be opened: Permission denied.";
        // A folder without its execute bit cannot be searched, so the file cannot be reached.
        QTest::newRow("folder not searchable")
            << 0600u << 0600u
            << "The folder '%1' cannot be searched for the file 'Bookwell12.mdb': Permission "
               "denied.";
    }
    void permissions() {
        QFETCH(unsigned, fileMode);
        QFETCH(unsigned, folderMode);
        QFETCH(QString, refusal);
        if (RanAsOrdinaryUser()) return;
        TestHome home;
        const QString path = home.file(QStringLiteral("Bookwell12.mdb"));
        // One slip is written first, so both opens below have a row to read.
        addSlip(*company(home), 1, QStringLiteral("KA01"));
        // This listing is the baseline: no extra side file may appear or disappear.
        const QStringList files = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray before = bytes(path);
        {
            // Both objects apply their modes only within this block; the checks after it open the
            // file for writing again.
            ModeFor file(path, fileMode);
            ModeFor folder(home.path(), folderMode);
            // The ordinary open and the read-only open must behave the same way.
            for (bool readOnly : {false, true}) {
                try {
                    auto db = readOnly ? Database::openReadOnly(path, DatabasePassword())
                                       : company(home);
                    QVERIFY2(refusal.isEmpty(), "opened a file it cannot read");
                    // Where the file can be read at all, the ordinary open yields a read-only
                    // connection.
                    QVERIFY(db->isReadOnly());
                    QCOMPARE(vehicles(*db, QStringLiteral("SELECT VehicleNo FROM Voucher")),
                             QStringList{QStringLiteral("KA01")});
                    QVERIFY_THROWS_EXCEPTION(RuntimeError, addSlip(*db, 2, QStringLiteral("KA02")));
                } catch (const RuntimeError& e) {
                    // A refusal carries CannotOpen and names the folder.
                    QCOMPARE(e.number(), err::CannotOpen);
                    QCOMPARE(e.description(), refusal.arg(home.path()));
                }
            }
        }
        // No -wal or -shm file is left beside the protected file.
        QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), files);
        QCOMPARE(bytes(path), before);
        auto db = company(home);
        QVERIFY(!db->isReadOnly());
        addSlip(*db, 2, QStringLiteral("KA02"));
        db.reset();
        // A normal write and close also end with the same set of files.
        QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), files);
    }

    // A read of a read-only file by the engine alone leaves side files with the file's mode;
    // once the file may be written, the next open mends them and works.
    void sideFilesOfAReadOnlyReadAreMended() {
        if (RanAsOrdinaryUser()) return;
        TestHome home;
        const QString path = home.file(QStringLiteral("Bookwell12.mdb"));
        {
            // The file is made read-only only while the raw engine reads it.
            ModeFor readOnly(path, 0444);
            sqlite3* raw = nullptr;
            QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
                     SQLITE_OK);
            sqlite3_exec(raw, "PRAGMA key = 'quoxfernal'; SELECT count(*) FROM Voucher;", nullptr,
                         nullptr, nullptr);
            sqlite3_close(raw);
            // The shared-memory file the raw read created carries the file's read-only mode.
            QCOMPARE(modeOf(path + QStringLiteral("-shm")), 0444u);
        }
        // With write permission restored, the wrapper's open must handle that side file and still
        // open for writing.
        auto db = company(home);
        QVERIFY(!db->isReadOnly());
        addSlip(*db, 1, QStringLiteral("KA01"));
        db.reset();
        // A new connection sees the slip, so the write reached the file.
        QCOMPARE(vehicles(*company(home), QStringLiteral("SELECT VehicleNo FROM Voucher")),
                 QStringList{QStringLiteral("KA01")});
    }

    // The first open switches a file kept in the rollback journal to write-ahead logging; a
    // second program writing it at that moment holds the switch off for a while, and the open
    // waits for it rather than failing with "database is locked".
    void firstOpenWaitsForAWriter() {
        TestHome home;
        // The printing file is opened, as the module code does, without a key.
        const QString path = home.file(QStringLiteral("Companies12.mdb"));
        sqlite3* writer = nullptr;
        QCOMPARE(
            sqlite3_open_v2(path.toUtf8().constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock, so the open cannot change the journal mode until
        // the commit.
        QCOMPARE(sqlite3_exec(writer, "BEGIN IMMEDIATE; DELETE FROM Printing;", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        // After 300 ms the writer commits; its busy timeout lets the COMMIT wait for any lock the
        // open holds meanwhile.
        std::thread done([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_busy_timeout(writer, 60000);
            sqlite3_exec(writer, "COMMIT;", nullptr, nullptr, nullptr);
        });
        std::shared_ptr<Database> db;
        try {
            // This open must wait out the lock instead of failing with "database is locked".
            db = Database::open(path);
        } catch (const RuntimeError& e) {
            // The thread is joined before QFAIL returns from the test, because a std::thread
            // destroyed while still joinable ends the program.
            done.join();
            sqlite3_close(writer);
            QFAIL(qPrintable(e.description()));
        }
        done.join();
        sqlite3_close(writer);
        // Once the writer has committed, the open has completed the switch to write-ahead logging.
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QString("wal"));
    }

    void rowsCrossConnections() {
        TestHome home;
        auto a = company(home);
        auto b = company(home);
        // An empty QString is stored as empty text, while row 8 below stores Null.
        addSlip(*a, 7, QString());
        a->addRow(QStringLiteral("Voucher"), {{QStringLiteral("VoucherID"), 8},
                                              {QStringLiteral("VehicleNo"), QVariant()}});
        // The second connection sees both rows written through the first.
        const Recordset rs = b->query(QStringLiteral("SELECT VoucherID, VehicleNo FROM Voucher ORDER BY VoucherID"));
        QCOMPARE(rs.recordCount(), 2);
        // Field names are matched without regard to case, and the empty text reads back as a
        // string.
        QCOMPARE(rs.value(QStringLiteral("vehicleno")).metaType().id(), QMetaType::QString);
        QVERIFY(!isNull(rs.value(QStringLiteral("VehicleNo"))));
        QVERIFY(rs.value(QStringLiteral("VehicleNo")).toString().isEmpty());
        Recordset second = rs;
        second.moveNext();
        // The second row's Null reads back as Null.
        QVERIFY(isNull(second.value(QStringLiteral("VehicleNo"))));
        second.moveNext();
        QVERIFY(second.eof());
        // Reading a field at EOF throws, as does reading an unknown field.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, second.value(QStringLiteral("VehicleNo")));
        QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.value(QStringLiteral("NoSuchField")));

        // An edit through b is visible through a.
        b->editRow(QStringLiteral("Voucher"), QStringLiteral("VoucherID"), 8,
                   {{QStringLiteral("VehicleNo"), QStringLiteral("KA01")}});
        QCOMPARE(a->scalar(QStringLiteral("SELECT VehicleNo FROM Voucher WHERE VoucherID = ?"), {8}).toString(),
                 QStringLiteral("KA01"));
        try {
            b->editRow(QStringLiteral("Voucher"), QStringLiteral("VoucherID"), 99,
                       {{QStringLiteral("VehicleNo"), QStringLiteral("X")}});
            QFAIL("edited a missing row");
        } catch (const RuntimeError& e) {
            // Editing an id that matches no row throws NoCurrentRecord.
            QCOMPARE(e.number(), err::NoCurrentRecord);
        }
    }

    void firstRowReadsNoFurther() {
        TestHome home;
        auto db = company(home);
        // The second row fails when it is computed; only a full read reaches it.
        const QString sql = QStringLiteral("SELECT 1 UNION ALL SELECT abs(-9223372036854775807 - 1)");
        // hasRow and scalar stop after the first row, while query reads every row and meets the
        // error.
        QVERIFY(db->hasRow(sql));
        QCOMPARE(db->scalar(sql).toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(RuntimeError, db->query(sql));
    }

    void valuesAreOnlyBound() {
        TestHome home;
        auto db = company(home);
        // A placeholder with no bound value throws.
        QVERIFY_THROWS_EXCEPTION(RuntimeError,
                                 db->query(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?")));
        // A text holding two statements is refused.
        QVERIFY_THROWS_EXCEPTION(RuntimeError,
                                 db->execute(QStringLiteral("DELETE FROM Voucher; DELETE FROM Options")));
        // The Options table still has rows, so the second DELETE did not run.
        QVERIFY(db->hasRow(QStringLiteral("SELECT * FROM Options")));
        const QString hostile = QStringLiteral("x' OR '1'='1");
        // The quoted text is compared as one value and matches no user name.
        QVERIFY(!db->hasRow(QStringLiteral("SELECT * FROM Users WHERE UserName = ?"), {hostile}));
        // A table name that is not a plain identifier is refused, as is an unknown column.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, db->addRow(QStringLiteral("Voucher; DROP TABLE Options"), {}));
        QVERIFY_THROWS_EXCEPTION(RuntimeError,
                                 db->addRow(QStringLiteral("Voucher"), {{QStringLiteral("Nope"), 1}}));
    }

    void numbering() {
        TestHome home;
        auto db = company(home);
        const QString t = QStringLiteral("Voucher");
        const QString ws = QStringLiteral("TransactionType = ?");
        // An empty table numbers from 1.
        QCOMPARE(db->nextNumber(t, QStringLiteral("VoucherID")), 1);
        // addNumberedRow assigns the next VoucherID and returns it; VchNo 2.5 is kept for the
        // rounding check below.
        QCOMPARE(db->addNumberedRow(t, QStringLiteral("VoucherID"), {{QStringLiteral("VchNo"), 2.5}}), 1);
        QCOMPARE(db->addNumberedRow(t, QStringLiteral("VoucherID"), {}), 2);
        // Before the update, TransactionType is Null in both rows, so no row matches the condition
        // and numbering starts at 1.
        QCOMPARE(db->nextNumber(t, QStringLiteral("VchNo"), ws, {QStringLiteral("Weight Slip")}), 1);
        db->execute(QStringLiteral("UPDATE Voucher SET TransactionType = 'Weight Slip'"));
        // 2.5 + 1 rounds half to even.
        QCOMPARE(db->nextNumber(t, QStringLiteral("VchNo"), ws, {QStringLiteral("Weight Slip")}), 4);
    }

    void transactionRollsBack() {
        TestHome home;
        auto db = company(home);
        try {
            Transaction tx(*db);
            addSlip(*db, 1, QStringLiteral("A"));
            {
                Transaction inner(*db);
                addSlip(*db, 2, QStringLiteral("B"));
                // Committing the inner transaction does not commit the outer one.
                inner.commit();
            }
            // The throw leaves tx uncommitted as it goes out of scope, so both slips, including
            // the inner one, are rolled back.
            throw RuntimeError(5, QStringLiteral("stop"));
        } catch (const RuntimeError&) {
        }
        QVERIFY(!db->inTransaction());
        QVERIFY(!db->hasRow(QStringLiteral("SELECT * FROM Voucher")));
    }

    void moduleConnections() {
        TestHome home;
        ScriptedPrompter prompts;
        dbModule::CompanyDb.reset();
        // Without an open company connection, ExecuteSQL throws.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, dbModule::ExecuteSQL(QStringLiteral("DELETE FROM Printing")));
        dbModule::OpenCompanyDatabase();
        // A successful open asks the user nothing.
        QVERIFY(prompts.asked().isEmpty());
        addSlip(dbModule::Company(), 1, QStringLiteral("A"));
        addSlip(dbModule::Company(), 2, QStringLiteral("B"));
        Recordset rs = dbModule::Company().query(QStringLiteral("SELECT * FROM Voucher ORDER BY VoucherID"));
        auto first = dbModule::CompanyDb;
        // Reopening replaces the module connection, yet the recordset read before still moves to
        // its second row.
        dbModule::OpenCompanyDatabase();
        QVERIFY(dbModule::CompanyDb != first);
        rs.moveNext();
        QCOMPARE(rs.value(QStringLiteral("VehicleNo")).toString(), QStringLiteral("B"));
        // A statement on a missing table throws instead of showing a message.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, dbModule::ExecuteSQL(QStringLiteral("DELETE FROM NoTable")));
        dbModule::ExecuteSQL(QStringLiteral("DELETE FROM Voucher WHERE VoucherID = ?"), {1});
        QCOMPARE(dbModule::Company().query(QStringLiteral("SELECT * FROM Voucher")).recordCount(), 1);

        // The printing file has no key and opens while one is configured.
        qputenv("TOLVANE_DB_PASSWORD", "quoxfernal");
        dbModule::OpenPrintingDatabase();
        QVERIFY(prompts.asked().isEmpty());
        QVERIFY(dbModule::PrintingDb);

        // A failed open shows the box and keeps the connection it had.
        auto kept = dbModule::CompanyDb;
        QFile::remove(home.file(QStringLiteral("Bookwell12.mdb")));
        // The file is gone, so this open fails, shows one message box, and leaves CompanyDb as it
        // was.
        dbModule::OpenCompanyDatabase();
        QCOMPARE(dbModule::CompanyDb, kept);
        QCOMPARE(prompts.asked().size(), 1);
        const MessageRequest& box = prompts.lastMessage();
        // The box text starts with the error number and the missing file, and ends with the vendor
        // notice, separated by carriage returns.
        QVERIFY(box.text.startsWith(QStringLiteral("Error No. : 3024\rCould not find file '")));
        QVERIFY(box.text.endsWith(QStringLiteral("\r\rIf you continuously experience such errors then please contact your Program vendor.")));
        QCOMPARE(box.title, ProgramTitle());
        QCOMPARE(box.icon, Icon::None);
        QCOMPARE(box.buttons, Buttons::Ok);
        // DataPath reports the folder the test files live in.
        QCOMPARE(dbModule::DataPath(), home.path());
    }

    // checkEngine returns an empty QString when the linked engine passes its check.
    void engineIsTheCipher() { QCOMPARE(Database::checkEngine(), QString()); }
};

QTEST_MAIN(tst_Database)
#include "tst_database.moc"
