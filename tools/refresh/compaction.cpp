#include "tools/refresh/compaction.h"

#include "core/database.h"

namespace tolvane::refresh {

namespace {

constexpr long kDamaged = 11;  // the engine's "database disk image is malformed"
constexpr long kBusy = 5;      // the engine's "database is locked"
// The encrypted engine's answer for a page it cannot read (a damaged page or a damaged
// schema), which it does not call damage.
constexpr long kUnreadable = 1;

[[noreturn]] void refuseDamaged(const QString& detail) {
    throw RuntimeError(kDamaged,
                       QStringLiteral("The database file is damaged, so it was not refreshed and "
                                      "is left as it was: %1")
                           .arg(detail),
                       QStringLiteral("Refresh"));
}

// The company database is in write-ahead mode, so opening and checking it writes nothing.
// Damage is what the restore's check takes for it: whatever the engine's check of the whole
// file finds, or the error that stops it.
std::shared_ptr<Database> openIntact(const QString& path, const QString& key) {
    std::shared_ptr<Database> db;
    try {
        db = Database::open(path, key);
    } catch (const RuntimeError& e) {
        if (e.number() != kDamaged && e.number() != kUnreadable) throw;
        refuseDamaged(e.description());
    }
    const QStringList problems = db->integrityProblems(5);
    if (!problems.isEmpty()) refuseDamaged(problems.join(QStringLiteral("; ")));
    return db;
}

}  // namespace

CompactOutcome CompactInPlace(const QString& path, const QString& key, int busyWaitMs) {
    auto db = openIntact(path, key);
    db->executeScript(QStringLiteral("PRAGMA busy_timeout = %1;").arg(busyWaitMs));
    try {
        // VACUUM rebuilds the file through this connection with the same key; in write-ahead
        // mode the rebuilt pages go to the log first, so readers in other programs go on.
        db->executeScript(QStringLiteral("VACUUM;"));
    } catch (const RuntimeError& e) {
        if (e.number() != kBusy) throw;
        throw RuntimeError(kBusy,
                           QStringLiteral("The database is in use by another program that is "
                                          "saving, so it was not refreshed and nothing was "
                                          "changed. Try again in a moment."),
                           QStringLiteral("Refresh"));
    }
    // Copy the log back into the file and cut the file to its new length.
    const auto r = db->firstRow(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    CompactOutcome out;
    out.fileShrunk = r && r->at(0).toInt() == 0;
    return out;
}

}  // namespace tolvane::refresh
