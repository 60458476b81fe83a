// Speed of the slip windows' four navigation buttons on a large company database: each step
// through the slip store, against reading one slip by its identifier. The slips are the
// statement benchmark's (no "Date", as the program writes them), so every step from a slip
// seeks past a million slips without a date.
//
//   bench_navigation [--rows N] [--db FOLDER]
//
// --db keeps the generated database in FOLDER and reuses it on the next run.

#include "bench/benchutil.h"
#include "bench/slipdatabase.h"
#include "core/database.h"
#include "slips/slipstore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using bench::fail;
using tolvane::Database;
using tolvane::Recordset;
using tolvane::SlipStore;
using Step = SlipStore::Step;
using Place = std::optional<SlipStore::SlipPlace>;

QString planOf(Database& db, const SlipStore::BoundQuery& q) {
    QStringList out;
    db.forEach(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.params, [&](const tolvane::Row& r) {
        out << r.at(r.size() - 1).toString();
        return true;
    });
    return out.join(QStringLiteral("; "));
}

// Best of a few runs, in milliseconds.
double bestMs(int runs, const std::function<void()>& body) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) best = std::min(best, bench::secondsOf(body));
    return best * 1000;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const bench::SlipBench home = bench::SlipBenchHome(app.arguments(), temp);
    auto db = Database::open(home.path, QString::fromLatin1(bench::kBenchKey));
    SlipStore store(*db);

    const auto placeOfStep = [&](Step step, const Place& from) -> Place {
        const Recordset rs = store.stepSlip(step, from);
        if (rs.eof()) return std::nullopt;
        return SlipStore::placeOf(rs.current());
    };
    const Place first = placeOfStep(Step::First, std::nullopt);
    const Place last = placeOfStep(Step::Last, std::nullopt);
    if (!first || !last) fail(QStringLiteral("no slips"));
    const Place middle = SlipStore::placeOf(*db->firstRow(
        QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?"), {home.rows / 2}));

    // The floor: one slip read by its identifier.
    const double byId = bestMs(200, [&] {
        if (store.slipById(double(home.rows / 2)).eof()) fail(QStringLiteral("no middle slip"));
    });

    struct Case {
        const char* name;
        Step step;
        Place from;
        bool finds;
    };
    const Case cases[] = {
        {"|<< new window", Step::First, std::nullopt, true},
        {">>| new window", Step::Last, std::nullopt, true},
        {">> from the middle", Step::Next, middle, true},
        {"<< from the middle", Step::Previous, middle, true},
        {"|<< from the middle", Step::First, middle, true},
        {">>| from the middle", Step::Last, middle, true},
        {">> from the last (none)", Step::Next, last, false},
        {"<< from the first (none)", Step::Previous, first, false},
    };
    std::printf("%-26s %10s %8s\n", "step", "time", "ratio");
    bool met = true;
    for (const Case& c : cases) {
        bool found = false;
        const double ms = bestMs(200, [&] { found = !store.stepSlip(c.step, c.from).eof(); });
        if (found != c.finds) fail(QStringLiteral("%1 found the wrong thing").arg(c.name));
        const double ratio = ms / byId;
        met = met && ratio <= 10;
        std::printf("%-26s %8.3fms %7.1fx\n", c.name, ms, ratio);
    }
    // A walk of a thousand presses of ">>" visits a thousand slips, one step each.
    Place at = middle;
    const double walk = bench::secondsOf([&] {
        for (int i = 0; i < 1000; ++i) at = placeOfStep(Step::Next, at);
    });
    if (!at || at->voucherId.toLongLong() != middle->voucherId.toLongLong() + 1000)
        fail(QStringLiteral("the walk did not visit the next thousand slips in order"));
    std::printf("%-26s %8.3fms per press\n", "1000 x >> walk", walk * 1000.0 / 1000);
    std::printf("one slip by its identifier: %.3fms\n", byId);
    std::printf("plans of >> from an undated slip:\n");
    for (const auto& q : SlipStore::stepQueries(Step::Next, middle))
        std::printf("  %s\n", qPrintable(planOf(*db, q)));
    std::printf("ratio = step / one slip by identifier; target 10x or better: %s\n",
                met ? "met" : "NOT met");
    return 0;
}
