/*
 * Wraps the SQL that the start-up and main windows run on the company and package databases.
 * VatJournal does double duty: its first row by rowid holds the daily summary time and its second
 * the day whose summary went out last, so SummaryTime, SummarySentDay and RecordSummarySent all
 * pick rows by rowid order.
 */
#include "shell/shellstore.h"

#include "admin/userstore.h"

namespace tolvane::shellstore {

Recordset Users(Database& db) { return db.query(QStringLiteral("SELECT * FROM Users ORDER BY UserName")); }

std::optional<Row> UserNamed(Database& db, const QString& name) {
    // The account the users window takes for that name.
    const auto account = UserStore(db).userNamed(name);
    if (!account) return std::nullopt;
    // Looked up again by UserID so that the caller gets the whole Users row, whichever spelling of
    // the name matched.
    return db.firstRow(QStringLiteral("SELECT * FROM Users WHERE UserID = ?"), {account->userId});
}

Recordset VatJournalRows(Database& db) {
    return db.query(QStringLiteral("SELECT * FROM VatJournal ORDER BY rowid"));
}

QTime SummaryTime(Database& db) {
    return storedToDateTime(
               db.scalar(QStringLiteral("SELECT \"Date\" FROM VatJournal ORDER BY rowid LIMIT 1")))
        .time();
}

namespace {
// OFFSET 1 skips the settings row; with only one row this finds nothing and the sent day reads as
// invalid.
const QString kSentRecord =
    QStringLiteral("SELECT rowid, \"Date\" FROM VatJournal ORDER BY rowid LIMIT 1 OFFSET 1");
}

QDate SummarySentDay(Database& db) {
    const auto record = db.firstRow(kSentRecord);
    return record ? storedToDateTime(record->at(1)).date() : QDate();
}

void RecordSummarySent(Database& db, const QDate& day) {
    // An empty table is refused because a row added now would become the first one and be read
    // back as the summary time.
    if (!db.hasRow(QStringLiteral("SELECT 1 FROM VatJournal")))
        throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."),
                           QStringLiteral("VatJournal"));
    if (const auto record = db.firstRow(kSentRecord))
        db.execute(QStringLiteral("UPDATE VatJournal SET \"Date\" = ? WHERE rowid = ?"),
                   {dateToStored(day), record->at(0)});
    else
        db.addRow(QStringLiteral("VatJournal"), {{QStringLiteral("Date"), dateToStored(day)}});
}

std::optional<Row> FirstDevelopRow(Database& package) {
    return package.firstRow(QStringLiteral("SELECT * FROM Develop ORDER BY rowid"));
}

}  // namespace tolvane::shellstore
