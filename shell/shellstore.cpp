#include "shell/shellstore.h"

#include "admin/userstore.h"

namespace tolvane::shellstore {

Recordset Users(Database& db) { return db.query(QStringLiteral("SELECT * FROM Users ORDER BY UserName")); }

std::optional<Row> UserNamed(Database& db, const QString& name) {
    // The account the users window takes for that name.
    const auto account = UserStore(db).userNamed(name);
    if (!account) return std::nullopt;
    return db.firstRow(QStringLiteral("SELECT * FROM Users WHERE UserID = ?"), {account->userId});
}

Recordset VatJournalRows(Database& db) {
    return db.query(QStringLiteral("SELECT * FROM VatJournal ORDER BY rowid"));
}

std::optional<Row> FirstDevelopRow(Database& package) {
    return package.firstRow(QStringLiteral("SELECT * FROM Develop ORDER BY rowid"));
}

}  // namespace tolvane::shellstore
