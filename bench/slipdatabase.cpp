/*
 * Builds the benchmark's company database and points the program at it. SlipBenchHome reads the
 * options and checks any database already in the folder. It keeps that database when it holds the
 * requested number of weigh slips; otherwise it copies the delivered database and fills it through
 * addSlips. Every connection is opened through OpenKeyed, so the key is set before anything reads
 * the file. Any failure ends the run through fail rather than throwing. The generator seed is
 * fixed, so two builds with the same row count write the same rows.
 */
#include "bench/slipdatabase.h"

#include "bench/benchutil.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

namespace {

// For SQL whose results are not needed. Any engine error ends the benchmark with the engine's
// message, or with a generic one when the engine gives none.
void exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK)
        fail(QString::fromUtf8(msg ? msg : "sqlite error"));
}

// Lets a kept database be checked against --rows. When the query yields no row, the count is -1,
// which matches no positive row count.
qint64 slipCount(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Voucher WHERE TransactionType = 'Weight Slip'", -1,
                       &st, nullptr);
    const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

// Weigh slips as the program writes them (no "Date"), about 900 a day from 2022-01-01 to
// 2024-12-31; one in a hundred pending, a third without a gate pass number.
void addSlips(const QString& path, qint64 rows) {
    sqlite3* db = OpenKeyed(path);
    // A negative cache size is in kibibytes: 262144 KiB is 256 MB, so the pages of the growing
    // table stay in memory during the bulk insert.
    exec(db, "PRAGMA cache_size = -262144;");
    // The transaction type is fixed in the SQL, so the 22 placeholders are numbered from 1 in the
    // order of the remaining columns. VoucherID (1) and VchNo (4) both get the row's id.
    const char* insert =
        "INSERT INTO Voucher (VoucherID, TransactionType, OT1, GrossTare, VchNo, FromDate, "
        "ToDate, FromTime, ToTime, GrossWt, TareWt, BagsWt, NetWt, VehicleNo, SupplierName, "
        "Bags, WPB, ItemName, BuyerName, FirstCharges, SecondCharges, PurchaseBillNo, GRRRNo) "
        "VALUES (?,'Weight Slip',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, insert, -1, &st, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    const char* items[] = {"Soyabean", "Cotton", "Wheat", "Jowar",     "Sugarcane",
                           "Tur Dal",  "Maize",  "Onion", "Groundnut", "Scrap Iron"};
    const QDate first(2022, 1, 1);
    // Both ends count: 365 + 365 + 366 = 1096 days.
    const qint64 days = first.daysTo(QDate(2024, 12, 31)) + 1;
    // Any fixed nonzero seed gives a repeatable sequence; an xorshift state of zero would stay
    // zero.
    Rng rng{0x2545F4914F6CDD1DULL};
    // One transaction around every insert, so the engine commits once instead of once per row.
    exec(db, "BEGIN");
    // SQLITE_TRANSIENT makes the engine copy the bytes, because the QByteArray temporaries passed
    // in are gone before the statement is stepped.
    auto text = [&](int i, const QByteArray& v) {
        sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    for (qint64 id = 1; id <= rows; ++id) {
        // Spreads ids evenly over the days. With 1,000,000 rows, id 1 falls on 2022-01-01 and id
        // 1,000,000 on day 999,999 × 1096 / 1,000,000 = 1095, which is 2024-12-31. That is about
        // 912 slips a day.
        const QDate day = first.addDays(qint64((id - 1) * days / rows));
        const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        // below(8) is 0 one time in eight, so one slip in eight leaves on the day after it
        // arrived.
        const QByteArray out =
            day.addDays(rng.below(8) ? 0 : 1).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        // A 12-hour time such as "07:04 PM", hour 01 to 12. Each call draws three values, so every
        // call moves the shared sequence on.
        auto time = [&] {
            return QByteArray::number(rng.below(12) + 1).rightJustified(2, '0') + ':' +
                   QByteArray::number(rng.below(60)).rightJustified(2, '0') +
                   (rng.below(2) ? " AM" : " PM");
        };
        // Gross weight is 10000 to 39999. Tare is 0 (a pending slip, not yet weighed empty) about
        // one time in a hundred, else 5000 to 9999.
        const double gross = 10000 + rng.below(30000);
        const double tare = rng.below(100) ? 5000 + rng.below(5000) : 0;
        const int bags = rng.below(300);
        // Weight per bag is 0.5 or 1, so the bag weight is at most 299 × 1 = 299.
        const double wpb = rng.below(2) ? 0.5 : 1;
        // A plate of "MH", a number 10 to 49, two letters and four digits, for example
        // "MH27KQ0413".
        const QByteArray vehicle = "MH" + QByteArray::number(10 + rng.below(40)) +
                                   char('A' + rng.below(26)) + char('A' + rng.below(26)) +
                                   QByteArray::number(rng.below(10000)).rightJustified(4, '0');
        sqlite3_bind_int64(st, 1, id);
        text(2, rng.below(4) ? "Auto" : "Manual");
        text(3, rng.below(2) ? "Gross" : "Tare");
        sqlite3_bind_int64(st, 4, id);
        text(5, date);
        text(6, out);
        text(7, time());
        // A pending slip has no second weighing, so its out time is empty text rather than a time.
        text(8, tare == 0 ? QByteArray("") : time());
        sqlite3_bind_double(st, 9, gross);
        sqlite3_bind_double(st, 10, tare);
        sqlite3_bind_double(st, 11, bags * wpb);
        // Net weight only once tared. Gross 20000, tare 6000 and 100 bags at 0.5 give 20000 − 6000
        // − 50 = 13950; a pending slip stores 0.
        sqlite3_bind_double(st, 12, tare == 0 ? 0 : gross - tare - bags * wpb);
        text(13, vehicle);
        text(14, "Supplier " + QByteArray::number(rng.below(300)));
        sqlite3_bind_double(st, 15, bags);
        sqlite3_bind_double(st, 16, wpb);
        text(17, items[rng.below(10)]);
        text(18, "Buyer " + QByteArray::number(rng.below(200)));
        sqlite3_bind_double(st, 19, 50 + rng.below(200));
        sqlite3_bind_double(st, 20, rng.below(2) ? 0 : 50);
        // Derived from the id, so every purchase bill number is distinct.
        text(21, "CH" + QByteArray::number(id));
        // Two slips in three get a gate pass number; the rest store NULL, not empty text.
        if (rng.below(3))
            text(22, "GP" + QByteArray::number(rng.below(1000000)));
        else
            sqlite3_bind_null(st, 22);
        // Every one of the 22 parameters is bound again for each row, so nothing carries over
        // after the reset.
        if (sqlite3_step(st) != SQLITE_DONE) fail(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(st);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace

// Opens read-write without the create flag, so a missing file fails instead of being created. The
// key is the connection's first statement, before anything reads the file's pages.
sqlite3* OpenKeyed(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        fail(QStringLiteral("cannot open %1").arg(path));
    exec(db,
         QStringLiteral("PRAGMA key = '%1';").arg(QLatin1String(kBenchKey)).toUtf8().constData());
    return db;
}

SlipBench SlipBenchHome(const QStringList& arguments, const QTemporaryDir& temp) {
    SlipBench bench;
    // Options come in pairs. An option given without its value, or any other word, ends the run
    // with the usage line.
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--rows") && i + 1 < arguments.size())
            bench.rows = arguments[++i].toLongLong();
        else if (arguments[i] == QLatin1String("--db") && i + 1 < arguments.size())
            bench.folder = arguments[++i];
        else
            fail(QStringLiteral("usage: %1 [--rows N] [--db FOLDER]")
                     .arg(QFileInfo(arguments[0]).fileName()));
    }
    if (bench.folder.isEmpty()) bench.folder = temp.path();
    QDir().mkpath(bench.folder);
    bench.path = QDir(bench.folder).filePath(QStringLiteral("Bookwell12.mdb"));
    bool reuse = false;
    // A kept file is reused only when its slip count equals --rows. Otherwise it is deleted and
    // rebuilt, so slips of two different sizes are never mixed.
    if (QFile::exists(bench.path)) {
        sqlite3* db = OpenKeyed(bench.path);
        reuse = slipCount(db) == bench.rows;
        sqlite3_close(db);
        if (!reuse) QFile::remove(bench.path);
    }
    if (!reuse) {
        // QFile::copy does not overwrite an existing file, which is why a file that did not match
        // was removed above.
        if (!QFile::copy(QStringLiteral(TOLVANE_PRISTINE_DIR "/Bookwell12.mdb"), bench.path))
            fail(QStringLiteral("cannot copy the delivered company database"));
        // Lets the owner write the copy, whatever mode the delivered file had, so addSlips can
        // insert into it.
        QFile::setPermissions(bench.path, QFile::ReadOwner | QFile::WriteOwner);
        const double t = secondsOf([&] { addSlips(bench.path, bench.rows); });
        // Megabytes here are 1048576 bytes.
        std::printf("built %lld weigh slips in %.1f s (%.0f MB)\n", bench.rows, t,
                    QFile(bench.path).size() / 1048576.0);
    } else {
        std::printf("reusing %lld weigh slips in %s\n", bench.rows, qPrintable(bench.path));
    }
    // Set only once the database is ready; the program under test finds its folder and its
    // database key through these variables.
    qputenv("TOLVANE_HOME", bench.folder.toUtf8());
    qputenv("TOLVANE_DB_PASSWORD", kBenchKey);
    return bench;
}

}  // namespace bench
