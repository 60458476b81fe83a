#pragma once

#include "core/database.h"

#include <QString>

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
    // Writes the shown fields into the first row; its other fields (contact, tax and deductor
    // details) stay as stored. "No current record." when the table has no row; nothing is
    // added then.
    void save(const CompanyDetails& details);

private:
    Database& db_;
};

}  // namespace tolvane
