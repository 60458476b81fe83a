#include "shell/shellstore.h"

namespace tolvane::shellstore {

Recordset Users(Database& db) { return db.query(QStringLiteral("SELECT * FROM Users ORDER BY UserName")); }

std::optional<Row> UserNamed(Database& db, const QString& name) {
    return db.firstRow(QStringLiteral("SELECT * FROM Users WHERE UserName = ? ORDER BY UserID"), {name});
}

Recordset VatJournalRows(Database& db) {
    return db.query(QStringLiteral("SELECT * FROM VatJournal ORDER BY rowid"));
}

std::optional<Row> FirstDevelopRow(Database& package) {
    return package.firstRow(QStringLiteral("SELECT * FROM Develop ORDER BY rowid"));
}

}  // namespace tolvane::shellstore
