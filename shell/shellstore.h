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
// The first row of the package database's pictures.
std::optional<Row> FirstDevelopRow(Database& package);

}  // namespace shellstore
}  // namespace tolvane
