#pragma once

#include "core/database.h"

#include <optional>

namespace tolvane {

// The queries of the start-up and main windows.
namespace shellstore {

// Every user, by name.
Recordset Users(Database& db);
// The user with that name, compared as the users window compares names (core/accountnames.h),
// if any.
std::optional<Row> UserNamed(Database& db, const QString& name);
// The row holding the daily message time.
Recordset VatJournalRows(Database& db);
// The daily message time as stored now: the time of day of the first VatJournal row's Date;
// invalid when there is no row or it holds no date.
QTime SummaryTime(Database& db);
// The day whose message a desk sent last, as recorded in the database; invalid when none is.
// The record is the VatJournal row after the first: only the first row holds a setting, which
// the settings window writes, so the record needs no table or field the delivered databases
// lack, and nothing that reads or writes the setting ever meets it.
QDate SummarySentDay(Database& db);
// Records day as the day whose message was sent. Call it inside a write transaction, on a
// database whose VatJournal holds the time (its first row).
void RecordSummarySent(Database& db, const QDate& day);
// The first row of the package database's pictures.
std::optional<Row> FirstDevelopRow(Database& package);

}  // namespace shellstore
}  // namespace tolvane
