#pragma once

#include "core/database.h"

#include <QString>
#include <optional>

namespace tolvane {

// The company details the company window shows and edits.
struct CompanyDetails {
    QString companyName;
    QString address;
    QString address2;
    QString city;
};

// The one Company row: "the row" is the first one.
class CompanyStore {
public:
    explicit CompanyStore(Database& db) : db_(db) {}
    // On the program's company database.
    static CompanyStore company();

    // The shown fields of the first row, a Null read as empty. "No current record." when the
    // table has no row.
    CompanyDetails load();
    // Writes the details edited from loaded (as load() gave them) into the first row, in one
    // transaction: only the fields the edit changed; a field another program changed since
    // loaded, and the edit did not, stays as stored; its other fields (contact, tax and
    // deductor details) stay as stored. A field changed both here and there to different
    // values refuses the save and nothing is written: the result is then empty, otherwise the
    // details as now stored. "No current record." when the table has no row; nothing is added
    // then. The logged-in account is checked as stored at the write (CheckLoggedInAccount,
    // whose run-time error passes).
    std::optional<CompanyDetails> save(const CompanyDetails& loaded, const CompanyDetails& edited);

private:
    Database& db_;
};

}  // namespace tolvane
