// Speed of the slip statement on a large company database: from O.K. to rows and totals shown,
// against a plain SQLCipher query fetching the same rows. The database is a copy of the
// delivered one with weigh slips over three years, generated deterministically.
//
//   bench_statement [--rows N] [--db FOLDER]
//
// --db keeps the generated database in FOLDER and reuses it on the next run.

#include "bench/benchutil.h"
#include "slips/frmmilkpurchaseregister.h"
#include "slips/statementstore.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

const char* const kKey = "quoxfernal";

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "bench_statement: %s\n", qPrintable(what));
    std::exit(1);
}

void exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK)
        fail(QString::fromUtf8(msg ? msg : "sqlite error"));
}

sqlite3* openKeyed(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot open %1").arg(path));
    exec(db, QStringLiteral("PRAGMA key = '%1';").arg(QLatin1String(kKey)).toUtf8().constData());
    return db;
}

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
    sqlite3* db = openKeyed(path);
    exec(db, "PRAGMA cache_size = -262144;");
    const char* insert =
        "INSERT INTO Voucher (VoucherID, TransactionType, OT1, GrossTare, VchNo, FromDate, "
        "ToDate, FromTime, ToTime, GrossWt, TareWt, BagsWt, NetWt, VehicleNo, SupplierName, "
        "Bags, WPB, ItemName, BuyerName, FirstCharges, SecondCharges, PurchaseBillNo, GRRRNo) "
        "VALUES (?,'Weight Slip',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, insert, -1, &st, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    const char* items[] = {"Soyabean", "Cotton", "Wheat", "Jowar", "Sugarcane",
                           "Tur Dal",  "Maize",  "Onion", "Groundnut", "Scrap Iron"};
    const QDate first(2022, 1, 1);
    const qint64 days = first.daysTo(QDate(2024, 12, 31)) + 1;
    Rng rng{0x2545F4914F6CDD1DULL};
    exec(db, "BEGIN");
    auto text = [&](int i, const QByteArray& v) {
        sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    for (qint64 id = 1; id <= rows; ++id) {
        const QDate day = first.addDays(qint64((id - 1) * days / rows));
        const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        const QByteArray out =
            day.addDays(rng.below(8) ? 0 : 1).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        auto time = [&] {
            return QByteArray::number(rng.below(12) + 1).rightJustified(2, '0') + ':' +
                   QByteArray::number(rng.below(60)).rightJustified(2, '0') +
                   (rng.below(2) ? " AM" : " PM");
        };
        const double gross = 10000 + rng.below(30000);
        const double tare = rng.below(100) ? 5000 + rng.below(5000) : 0;
        const int bags = rng.below(300);
        const double wpb = rng.below(2) ? 0.5 : 1;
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
        text(8, tare == 0 ? QByteArray("") : time());
        sqlite3_bind_double(st, 9, gross);
        sqlite3_bind_double(st, 10, tare);
        sqlite3_bind_double(st, 11, bags * wpb);
        sqlite3_bind_double(st, 12, tare == 0 ? 0 : gross - tare - bags * wpb);
        text(13, vehicle);
        text(14, "Supplier " + QByteArray::number(rng.below(300)));
        sqlite3_bind_double(st, 15, bags);
        sqlite3_bind_double(st, 16, wpb);
        text(17, items[rng.below(10)]);
        text(18, "Buyer " + QByteArray::number(rng.below(200)));
        sqlite3_bind_double(st, 19, 50 + rng.below(200));
        sqlite3_bind_double(st, 20, rng.below(2) ? 0 : 50);
        text(21, "CH" + QByteArray::number(id));
        if (rng.below(3))
            text(22, "GP" + QByteArray::number(rng.below(1000000)));
        else
            sqlite3_bind_null(st, 22);
        if (sqlite3_step(st) != SQLITE_DONE) fail(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(st);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

double secondsOf(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every row and column of the query read once, as any consumer must: the plain fetch.
qint64 plainFetch(sqlite3* db, const QString& sql, const QDate& from, const QDate& to) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray a = from.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    const QByteArray b = to.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 23:59:59";
    sqlite3_bind_text(st, 1, a.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.constData(), -1, SQLITE_TRANSIENT);
    qint64 rows = 0, bytes = 0;
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_TEXT:
                bytes += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
                break;
            case SQLITE_NULL: break;
            default: sum += sqlite3_column_double(st, c);
            }
        }
    }
    sqlite3_finalize(st);
    if (sum < 0 || bytes < 0) fail(QStringLiteral("impossible"));
    return rows;
}

QString planOf(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    QStringList out;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st,
                           nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return out.join(QStringLiteral("; "));
}

template <class T>
T* control(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) fail(QStringLiteral("no control %1").arg(QString::fromLatin1(name)));
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qint64 rows = 1000000;
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rows = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--db") && i + 1 < args.size())
            folder = args[++i];
        else
            fail(QStringLiteral("usage: bench_statement [--rows N] [--db FOLDER]"));
    }
    QTemporaryDir temp;
    if (folder.isEmpty()) folder = temp.path();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("Bookwell12.mdb"));

    bool reuse = false;
    if (QFile::exists(path)) {
        sqlite3* db = openKeyed(path);
        reuse = slipCount(db) == rows;
        sqlite3_close(db);
        if (!reuse) QFile::remove(path);
    }
    if (!reuse) {
        if (!QFile::copy(QStringLiteral(TOLVANE_PRISTINE_DIR "/Bookwell12.mdb"), path))
            fail(QStringLiteral("cannot copy the delivered company database"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const double t = secondsOf([&] { addSlips(path, rows); });
        std::printf("built %lld weigh slips in %.1f s (%.0f MB)\n", rows, t,
                    QFile(path).size() / 1048576.0);
    } else {
        std::printf("reusing %lld weigh slips in %s\n", rows, qPrintable(path));
    }

    qputenv("TOLVANE_HOME", folder.toUtf8());
    qputenv("TOLVANE_DB_PASSWORD", kKey);
    auto* window = new frmMilkPurchaseRegister;
    window->resize(1280, 800);
    window->show();
    QCoreApplication::processEvents();  // its first activation lists today's slips (none)

    sqlite3* plain = openKeyed(path);
    struct Case {
        const char* name;
        QDate from, to;
    };
    const Case cases[] = {{"one month", QDate(2023, 3, 1), QDate(2023, 3, 31)},
                          {"everything", QDate(2022, 1, 1), QDate(2024, 12, 31)}};
    std::printf("%-11s %9s %11s %11s %11s %11s %7s\n", "range", "rows", "statement", "data class",
                "plain", "plain", "ratio");
    std::printf("%-11s %9s %11s %11s %11s %11s %7s\n", "", "", "(window)", "alone", "(slip order)",
                "(by date)", "");
    bool met = true;
    for (const Case& c : cases) {
        control<QDateEdit>(window, "dtpFromDate")->setDate(c.from);
        control<QDateEdit>(window, "dtpToDate")->setDate(c.to);
        auto* ok = control<QPushButton>(window, "cmdOK");
        auto* view = control<QTableView>(window, "lv1");
        auto store = tolvane::Database::open(path, QString::fromLatin1(kKey));
        tolvane::StatementFilter f;
        f.fromDate = c.from;
        f.toDate = c.to;
        const QString ownWhole = tolvane::StatementStore::sql(f, false, true);
        const QString byDate = tolvane::StatementStore::sql(f, false, false);

        // Runs taken in turn, so that a busy moment of the machine hits all of them alike; the
        // best of each counts, and the short case gets more of them.
        double statement = 1e9, storeOnly = 1e9, whole = 1e9, dated = 1e9;
        qint64 listed = 0, stored = 0, fetched = 0;
        const int runs = c.from.daysTo(c.to) < 100 ? 15 : 5;
        for (int run = 0; run < runs; ++run) {
            statement = std::min(statement, secondsOf([&] {
                ok->click();
                window->repaint();  // rows and totals on the screen
            }));
            listed = view->model()->rowCount();
            if (control<QLineEdit>(window, "txtV1")->text().toLongLong() != listed)
                fail(QStringLiteral("the totals do not match the list"));
            // The data class alone: query, filters, rows kept and totals, without the window.
            storeOnly = std::min(storeOnly, secondsOf([&] {
                stored = tolvane::StatementStore(*store).run(f).size();
            }));
            whole = std::min(whole, secondsOf([&] { fetched = plainFetch(plain, ownWhole, c.from, c.to); }));
            if (fetched != listed)
                fail(QStringLiteral("the statement listed %1 rows, the query %2").arg(listed).arg(fetched));
            dated = std::min(dated, secondsOf([&] { fetched = plainFetch(plain, byDate, c.from, c.to); }));
        }
        if (stored != listed) fail(QStringLiteral("the data class and the window disagree"));
        const double floor = std::min(whole, dated);
        const double ratio = statement / floor;
        met = met && ratio <= 2.0;
        std::printf("%-11s %9lld %10.3fs %10.3fs %10.3fs %10.3fs %6.2fx\n", c.name, listed, statement,
                    storeOnly, whole, dated, ratio);
    }
    std::printf("plans: by date: %s\n       slip order: %s\n",
                qPrintable(planOf(plain, tolvane::StatementStore::sql({}, false, false))),
                qPrintable(planOf(plain, tolvane::StatementStore::sql({}, false, true))));
    std::printf("ratio = statement / the faster plain query; target 2x or better: %s\n",
                met ? "met" : "NOT met");
    sqlite3_close(plain);
    delete window;
    return 0;
}
