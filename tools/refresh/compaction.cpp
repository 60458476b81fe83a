#include "tools/refresh/compaction.h"

#include "core/database.h"

namespace tolvane::refresh {

namespace {

constexpr long kDamaged = 11;  // the engine's "database disk image is malformed"
constexpr long kBusy = 5;      // the engine's "database is locked"

[[noreturn]] void refuseDamaged(const QString& detail) {
    throw RuntimeError(kDamaged,
                       QStringLiteral("The database file is damaged, so it was not refreshed and "
                                      "is left as it was: %1")
                           .arg(detail),
                       QStringLiteral("Refresh"));
}

// The company database is in write-ahead mode, so opening and checking it writes nothing.
std::shared_ptr<Database> openIntact(const QString& path, const QString& key) {
    std::shared_ptr<Database> db;
    QStringList problems;
    try {
        db = Database::open(path, key);
        db->forEach(QStringLiteral("PRAGMA integrity_check(5)"), {}, [&](const Row& r) {
            problems << r.at(0).toString();
            return true;
        });
    } catch (const RuntimeError& e) {
        if (e.number() != kDamaged) throw;
        refuseDamaged(e.description());
    }
    if (problems != QStringList{QStringLiteral("ok")})
        refuseDamaged(problems.join(QStringLiteral("; ")));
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
