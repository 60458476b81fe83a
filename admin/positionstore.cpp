#include "admin/positionstore.h"

#include "core/accountnames.h"
#include "core/dbmodule.h"
#include "core/modvouchermodify.h"

namespace tolvane {

namespace {
const QString kPosition = QStringLiteral("Position");
const QString kUserProfile = QStringLiteral("UserProfile");
const QString kYes = QStringLiteral("Y");
const QString kNo = QStringLiteral("N");

// Whether a value of the query's first column is the same name. The engine folds the case of
// plain ASCII letters only: names are compared here, over the few rows of the table.
bool anyNamed(Database& db, const QString& sql, const QString& name) {
    const QString key = nameKey(name);
    if (key.isEmpty()) return false;
    bool found = false;
    db.forEach(sql, {}, [&](const Row& r) {
        found = !isNull(r.at(0)) && nameKey(r.at(0).toString()) == key;
        return !found;
    });
    return found;
}

int entryIndex(const QString& entry) {
    const auto& entries = RightsEntries();
    for (int i = 0; i < kRightsEntries; ++i)
        if (entries[i].entry.compare(entry, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
}  // namespace

const std::array<RightsEntry, kRightsEntries>& RightsEntries() {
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
    std::array<bool, kRightsEntries> seen{};
    db_.forEach(QStringLiteral("SELECT * FROM UserProfile WHERE Position = ? ORDER BY rowid"),
                {rec.name}, [&](const Row& r) {
                    const int e = entryIndex(r.text(QStringLiteral("Entry")));
                    if (e < 0 || seen[e]) return true;  // the first row of an entry counts
                    seen[e] = true;
                    for (int f = 0; f < kRightsFlags; ++f) {
                        if (RightsEntries()[e].viewOnly && f != FlagView) continue;
                        const QVariant v = r.value(RightsFlagNames()[f]);
                        rec.rights[e][f] = !isNull(v) && v.toString() == kYes;
                    }
                    return true;
                });
    return rec;
}

bool PositionStore::nameTaken(const QString& name) {
    return anyNamed(db_, QStringLiteral("SELECT PositionName FROM Position"), name);
}

bool PositionStore::heldByUser(const QString& name) {
    return anyNamed(db_, QStringLiteral("SELECT UserPosition FROM Users"), name);
}

std::optional<PositionStore::Outcome> PositionStore::nameRefused(const QString& name) {
    if (nameTaken(name)) return Outcome::NameTaken;
    // "SUPER USER" itself may be made again; nothing may pass for it.
    if (name.trimmed() != kSuperUserPosition && looksLikeSuperUser(name))
        return Outcome::LooksLikeSuperUser;
    return std::nullopt;
}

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

void PositionStore::removeRows(qint64 positionId, const QString& name) {
    db_.execute(QStringLiteral("DELETE FROM Position WHERE PositionId = ?"), {positionId});
    db_.execute(QStringLiteral("DELETE FROM UserProfile WHERE Position = ?"), {name});
}

PositionStore::Outcome PositionStore::addPosition(PositionRecord& rec) {
    PositionRecord stored = rec;
    stored.name = rec.name.trimmed();
    if (stored.name.isEmpty())
        throw RuntimeError(5, QStringLiteral("A position needs a name."),
                           QStringLiteral("PositionStore"));
    Transaction tx(db_);
    modVoucherModify::CheckLoggedInAccount(db_);
    if (const auto refused = nameRefused(stored.name)) return *refused;
    stored.positionId = db_.nextNumber(kPosition, QStringLiteral("PositionId"));
    writeRows(stored);
    tx.commit();
    rec.positionId = stored.positionId;
    rec.name = stored.name;
    return Outcome::Done;
}

void PositionStore::rewritePosition(const PositionRecord& rec) {
    Transaction tx(db_);
    modVoucherModify::CheckLoggedInAccount(db_);
    removeRows(rec.positionId, rec.name);
    writeRows(rec);
    tx.commit();
}

PositionStore::Outcome PositionStore::deletePosition(qint64 positionId) {
    Transaction tx(db_);
    modVoucherModify::CheckLoggedInAccount(db_);
    const auto row = db_.firstRow(
        QStringLiteral("SELECT PositionName FROM Position WHERE PositionId = ?"), {positionId});
    if (!row)
        throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."),
                           QStringLiteral("PositionStore"));
    const QString name = row->text(QStringLiteral("PositionName"));
    if (heldByUser(name)) return Outcome::HeldByUser;
    removeRows(positionId, name);
    tx.commit();
    return Outcome::Done;
}

}  // namespace tolvane
