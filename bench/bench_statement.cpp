// Speed of the slip statement on a large company database: from O.K. to rows and totals shown,
// against a plain SQLCipher query fetching the same rows. The database is a copy of the
// delivered one with weigh slips over three years, generated deterministically.
//
//   bench_statement [--rows N] [--db FOLDER]
//
// --db keeps the generated database in FOLDER and reuses it on the next run.

#include "bench/benchutil.h"
#include "bench/slipdatabase.h"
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

using bench::fail;
using bench::kBenchKey;
using bench::OpenKeyed;
using bench::secondsOf;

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
    QTemporaryDir temp;
    const QString path = bench::SlipBenchHome(app.arguments(), temp).path;
    auto* window = new frmMilkPurchaseRegister;
    window->resize(1280, 800);
    window->show();
    QCoreApplication::processEvents();  // its first activation lists today's slips (none)

    sqlite3* plain = OpenKeyed(path);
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
        auto store = tolvane::Database::open(path, QString::fromLatin1(kBenchKey));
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
