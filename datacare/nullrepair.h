#pragma once

#include "core/database.h"

#include <QString>

namespace tolvane {

// Replaces the Null values of the repaired fields of Voucher, Account and Items (and the
// Account texts that hold exactly "1") in one transaction: a failure changes nothing and is
// thrown. Text fields get replacement, number fields 0; a date field gets replacement only
// when it is a date, so a Null date stays Null rather than become text that is no date. Made
// only while the logged-in account is stored as it logged in (CheckLoggedInAccount).
void RemoveNulls(Database& db, const QString& replacement);

}  // namespace tolvane
