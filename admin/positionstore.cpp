/*
 * Reads and writes positions and their rights. The Position table holds each position's number and
 * name. The UserProfile table holds, per position and rights entry, a row with Y or N for each
 * flag, tied to the position by its name. Reads turn those rows into a PositionRecord matrix
 * through granted, which asks the program's own rights lookup, so the matrix shows what the
 * program would grant rather than the raw text. Each write opens a Transaction, checks the
 * logged-in account, re-reads what it depends on, and commits only at its end.
 */
#include "admin/positionstore.h"

#include "core/accountnames.h"
#include "core/dbmodule.h"
#include "core/modvouchermodify.h"

namespace tolvane {

namespace {
const QString kPosition = QStringLiteral("Position");
const QString kUserProfile = QStringLiteral("UserProfile");
// The text a flag is written as; granted treats any value but the deny value as held.
const QString kYes = QStringLiteral("Y");
const QString kNo = QStringLiteral("N");

// Whether a value of the query's first column is the same name. The engine folds the case of
// plain ASCII letters only: names are compared here, over the few rows of the table.
bool anyNamed(Database& db, const QString& sql, const QString& name) {
    // An empty key matches nothing, so a blank name is never taken or held.
    const QString key = nameKey(name);
    if (key.isEmpty()) return false;
    bool found = false;
    db.forEach(sql, {}, [&](const Row& r) {
        found = !isNull(r.at(0)) && nameKey(r.at(0).toString()) == key;
        // Returning false stops the scan at the first match, so found stays true once set.
        return !found;
    });
    return found;
}

}  // namespace

const std::array<RightsEntry, kRightsEntries>& RightsEntries() {
    // An index into this array is the first index of PositionRecord::rights, and RightsFlagNames
    // gives the second, so reordering either changes what every index means.
    static const std::array<RightsEntry, kRightsEntries> entries = {{
        {QStringLiteral("Sales"), false},
        {QStringLiteral("Purchase"), false},
        {QStringLiteral("User"), false},
        {QStringLiteral("Account Vouchers"), false},
        {QStringLiteral("Account Reports"), true},
        {QStringLiteral("Customer"), false},
        {QStringLiteral("Items"), false},
        {QStringLiteral("Order Register"), true},
        {QStringLiteral("Bill Register"), true},
        {QStringLiteral("Inventory Reports"), true},
        {QStringLiteral("Order Totals"), true},
        {QStringLiteral("Bill Totals"), true},
    }};
    return entries;
}

const std::array<QString, kRightsFlags>& RightsFlagNames() {
    // These names are also the UserProfile column names; writeFlag puts them into its SQL through
    // quoteIdent, since a column name cannot be bound as a parameter.
    static const std::array<QString, kRightsFlags> names = {
        QStringLiteral("Add"), QStringLiteral("Modify"), QStringLiteral("Delete"),
        QStringLiteral("View"), QStringLiteral("Print")};
    return names;
}

PositionStore PositionStore::company() {
    return PositionStore(dbModule::Company());
}

QVector<PositionItem> PositionStore::positions() {
    QVector<PositionItem> out;
    // PositionId breaks ties between rows with identical names, so the order is stable.
    db_.forEach(QStringLiteral("SELECT PositionId, PositionName FROM Position "
                               "ORDER BY PositionName, PositionId"),
                {}, [&](const Row& r) {
                    out.push_back({r.value(QStringLiteral("PositionId")).toLongLong(),
                                   r.text(QStringLiteral("PositionName"))});
                    return true;
                });
    return out;
}

QStringList PositionStore::positionNames() {
    QStringList out;
    db_.forEach(QStringLiteral("SELECT PositionName FROM Position ORDER BY PositionId"), {},
                [&](const Row& r) {
                    // Null names are skipped, so the list can be shorter than the table.
                    if (!isNull(r.at(0))) out << r.at(0).toString();
                    return true;
                });
    return out;
}

std::optional<PositionRecord> PositionStore::position(qint64 positionId) {
    const auto row = db_.firstRow(
        QStringLiteral("SELECT PositionId, PositionName FROM Position WHERE PositionId = ?"),
        {positionId});
    if (!row) return std::nullopt;
    PositionRecord rec;
    rec.positionId = row->value(QStringLiteral("PositionId")).toLongLong();
    rec.name = row->text(QStringLiteral("PositionName"));
    // Twelve entries by five flags give sixty rights lookups. That includes the non-View flags of
    // view-only entries, which writes never set.
    for (int e = 0; e < kRightsEntries; ++e)
        for (int f = 0; f < kRightsFlags; ++f) rec.rights[e][f] = granted(rec.name, e, f);
    return rec;
}

bool PositionStore::exists(const PositionRecord& loaded) {
    const QVariant name =
        db_.scalar(QStringLiteral("SELECT PositionName FROM Position WHERE PositionId = ?"),
                   {loaded.positionId});
    // The name is compared exactly, not through nameKey, so the same number under any other
    // spelling counts as gone. A deleted row gives Null and so false.
    return !isNull(name) && name.toString() == loaded.name;
}

bool PositionStore::nameTaken(const QString& name) {
    return anyNamed(db_, QStringLiteral("SELECT PositionName FROM Position"), name);
}

bool PositionStore::heldByUser(const QString& name) {
    return anyNamed(db_, QStringLiteral("SELECT UserPosition FROM Users"), name);
}

std::optional<PositionStore::Outcome> PositionStore::nameRefused(const QString& name) {
    // A taken name is reported first, even when it also looks like the super user.
    if (nameTaken(name)) return Outcome::NameTaken;
    // "SUPER USER" itself may be made again; nothing may pass for it.
    if (name.trimmed() != kSuperUserPosition && looksLikeSuperUser(name))
        return Outcome::LooksLikeSuperUser;
    return std::nullopt;
}

bool PositionStore::granted(const QString& position, int entry, int flag) {
    using modVoucherModify::Denies;
    using modVoucherModify::GetUserRight;
    // entry must be below kRightsEntries and flag below kRightsFlags.
    return !Denies(
        GetUserRight(db_, position, RightsEntries()[entry].entry, RightsFlagNames()[flag]));
}

// Adds the Position row, then one UserProfile row per entry, twelve in all. For example, "Account
// Reports" is view-only and gets only Position, Entry and View columns.
void PositionStore::writeRows(const PositionRecord& rec) {
    db_.addRow(kPosition, {{QStringLiteral("PositionId"), rec.positionId},
                           {QStringLiteral("PositionName"), rec.name}});
    for (int e = 0; e < kRightsEntries; ++e) {
        const RightsEntry& entry = RightsEntries()[e];
        Fields fields = {{kPosition, rec.name}, {QStringLiteral("Entry"), entry.entry}};
        for (int f = 0; f < kRightsFlags; ++f) {
            // A view-only entry leaves its other flags to the database.
            if (entry.viewOnly && f != FlagView) continue;
            fields.push_back({RightsFlagNames()[f], rec.rights[e][f] ? kYes : kNo});
        }
        db_.addRow(kUserProfile, fields);
    }
}

// Deletes each UserProfile row whose Position matches the name by nameKey, unless that exact
// spelling is the name of another stored position. Spellings identical to name itself are never in
// others, so those rows always go.
void PositionStore::removeRightsRows(const QString& name) {
    const QString key = nameKey(name);
    // Rows spelt as another stored position is are that position's, alike or not.
    QStringList others;
    db_.forEach(QStringLiteral("SELECT PositionName FROM Position"), {}, [&](const Row& r) {
        if (!isNull(r.at(0)) && r.at(0).toString() != name) others << r.at(0).toString();
        return true;
    });
    // Row ids are gathered during the scan and deleted only after it ends.
    QVector<qint64> rows;
    db_.forEach(QStringLiteral("SELECT rowid, Position FROM UserProfile"), {}, [&](const Row& r) {
        if (isNull(r.at(1))) return true;
        const QString spelt = r.at(1).toString();
        if (nameKey(spelt) == key && !others.contains(spelt)) rows << r.at(0).toLongLong();
        return true;
    });
    for (const qint64 row : std::as_const(rows))
        db_.execute(QStringLiteral("DELETE FROM UserProfile WHERE rowid = ?"), {row});
}

void PositionStore::writeFlag(const QString& position, int entry, int flag, bool held) {
    const QString field = RightsFlagNames()[flag];
    const QString& name = RightsEntries()[entry].entry;
    const QString value = held ? kYes : kNo;
    // Every row the rights lookup may read for the entry holds the flag alike.
    if (db_.execute(QStringLiteral("UPDATE UserProfile SET %1 = ? WHERE Position = ? AND "
                                   "Entry = ?")
                        .arg(quoteIdent(field)),
                    {value, position, name}) > 0)
        return;
    // Without a row every flag of the entry is held: the new row holds this one as edited and
    // leaves the others to the database, held as they were.
    db_.addRow(kUserProfile,
               {{kPosition, position}, {QStringLiteral("Entry"), name}, {field, value}});
}

PositionStore::Outcome PositionStore::addPosition(PositionRecord& rec) {
    // Works on a copy, so rec changes only after the commit. For example, " Clerk " is stored as
    // "Clerk", and only then does rec take that name and its new number.
    PositionRecord stored = rec;
    stored.name = rec.name.trimmed();
    if (stored.name.isEmpty())
        throw RuntimeError(5, QStringLiteral("A position needs a name."),
                           QStringLiteral("PositionStore"));
    Transaction tx(db_);
    modVoucherModify::CheckLoggedInAccount(db_);
    if (const auto refused = nameRefused(stored.name)) return *refused;
    // Rows a vanished position of the name left behind would apply to the new one.
    removeRightsRows(stored.name);
    // The number is taken after the name checks, inside the transaction that writes it.
    stored.positionId = db_.nextNumber(kPosition, QStringLiteral("PositionId"));
    writeRows(stored);
    tx.commit();
    // Copied back only after the commit, so a refused or failed add leaves rec as given.
    rec.positionId = stored.positionId;
    rec.name = stored.name;
    return Outcome::Done;
}

PositionStore::Outcome PositionStore::updatePosition(const PositionRecord& loaded,
                                                     const PositionRecord& edited) {
    Transaction tx(db_);
    modVoucherModify::CheckLoggedInAccount(db_);
    // A position deleted elsewhere is not brought back, nor one that took its number changed.
    if (!exists(loaded)) return Outcome::Gone;
    // Each flag is compared three ways. Example: loaded held, edited unticked, and stored now
    // already denied means nothing is written. If the flag is still held in the store, writeFlag
    // writes N.
    for (int e = 0; e < kRightsEntries; ++e)
        for (int f = 0; f < kRightsFlags; ++f) {
            if (RightsEntries()[e].viewOnly && f != FlagView) continue;
            const bool held = edited.rights[e][f];
            // Not changed here, or changed alike elsewhere: the stored flag stays.
            if (held == loaded.rights[e][f] || held == granted(loaded.name, e, f)) continue;
            // The write goes by the name as loaded, which exists has just confirmed is still
            // stored under this number.
            writeFlag(loaded.name, e, f, held);
        }
    tx.commit();
    return Outcome::Done;
}

PositionStore::Outcome PositionStore::deletePosition(const PositionRecord& loaded) {
    Transaction tx(db_);
    modVoucherModify::CheckLoggedInAccount(db_);
    if (!exists(loaded)) return Outcome::Gone;
    // exists is checked first, so a deleted position reports Gone even if a user still names it.
    if (heldByUser(loaded.name)) return Outcome::HeldByUser;
    db_.execute(QStringLiteral("DELETE FROM Position WHERE PositionId = ?"), {loaded.positionId});
    // Rights rows of every spelling of the name go with the position, unless another stored
    // position has that spelling.
    removeRightsRows(loaded.name);
    tx.commit();
    return Outcome::Done;
}

}  // namespace tolvane
