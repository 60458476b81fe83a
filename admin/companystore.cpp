#include "admin/companystore.h"

#include "core/dbmodule.h"
#include "core/options.h"

namespace tolvane {

namespace {
[[noreturn]] void noCompany() {
    throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."),
                       QStringLiteral("Company"));
}
}  // namespace

CompanyStore CompanyStore::company() {
    return CompanyStore(dbModule::Company());
}

CompanyDetails CompanyStore::load() {
    const auto row = FirstCompanyRow(db_);
    if (!row) noCompany();
    auto text = [&](const char* field) {
        const QVariant& v = row->value(QLatin1String(field));
        return isNull(v) ? QString() : v.toString();
    };
    return {text("CompanyName"), text("Address"), text("Address2"), text("City")};
}

void CompanyStore::save(const CompanyDetails& d) {
    // One statement: all four fields or none.
    const qint64 changed = db_.execute(
        QStringLiteral("UPDATE Company SET CompanyName = ?, Address = ?, Address2 = ?, City = ? "
                       "WHERE rowid = (SELECT MIN(rowid) FROM Company)"),
        {d.companyName, d.address, d.address2, d.city});
    if (changed == 0) noCompany();
}

}  // namespace tolvane
