/*
 * Reads and writes the shown company fields of the first Company row. kShown maps each column name
 * to a CompanyDetails member, so load and save walk the same four fields in the same order. load
 * copies each column into its member. save opens a transaction before the account check and the
 * row read, then asks mergeStored about each field. It keeps the stored value or takes the typed
 * one, and builds one UPDATE from the fields this edit changed. A conflict returns before
 * tx.commit() is reached.
 */
#include "admin/companystore.h"

#include "core/dbmodule.h"
#include "core/editmerge.h"
#include "core/modvouchermodify.h"
#include "core/options.h"

#include <array>

namespace tolvane {

namespace {
[[noreturn]] void noCompany() {
    throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."),
                       QStringLiteral("Company"));
}

// The shown fields: each as the Company field it edits.
using Shown = std::pair<const char*, QString CompanyDetails::*>;
// Column name paired with a pointer to member: load and save both walk this one list, so a field
// added here is read and written alike.
constexpr std::array<Shown, 4> kShown = {{{"CompanyName", &CompanyDetails::companyName},
                                          {"Address", &CompanyDetails::address},
                                          {"Address2", &CompanyDetails::address2},
                                          {"City", &CompanyDetails::city}}};
}  // namespace

CompanyStore CompanyStore::company() {
    return CompanyStore(dbModule::Company());
}

CompanyDetails CompanyStore::load() {
    const auto row = FirstCompanyRow(db_);
    if (!row) noCompany();
    CompanyDetails d;
    for (const auto& [field, member] : kShown) {
        const QVariant& v = row->value(QLatin1String(field));
        d.*member = isNull(v) ? QString() : v.toString();
    }
    return d;
}

std::optional<CompanyDetails> CompanyStore::save(const CompanyDetails& loaded,
                                                 const CompanyDetails& edited) {
    Transaction tx(db_);
    // Anyone logged in may change the details, while their account is as it logged in.
    modVoucherModify::CheckLoggedInAccount(db_);
    const auto row = FirstCompanyRow(db_);
    if (!row) noCompany();
    CompanyDetails result;
    QStringList sets;
    Params values;
    for (const auto& [field, member] : kShown) {
        const QVariant now = row->value(QLatin1String(field));
        const QString& typed = edited.*member;
        // The verdict weighs the value as loaded, as typed and as stored now; a Conflict on any
        // field returns before the UPDATE is built.
        switch (mergeStored(loaded.*member, typed, now)) {
            case Merge::Conflict:
                return std::nullopt;
            case Merge::Keep:
                result.*member = isNull(now) ? QString() : now.toString();
                continue;
            case Merge::Write:
                result.*member = typed;
                break;
        }
        // A Write verdict with the typed value equal to the loaded one adds no SET, so a field
        // this edit left alone is never written.
        if (typed == loaded.*member) continue;  // not changed here: nothing to write
        sets << QStringLiteral("%1 = ?").arg(QLatin1String(field));
        values << typed;
    }
    // With no changed field no UPDATE runs, but the transaction still commits and the merged
    // details are returned.
    if (!sets.isEmpty())
        db_.execute(QStringLiteral("UPDATE Company SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE rowid = (SELECT MIN(rowid) FROM Company)"),
                    values);
    tx.commit();
    return result;
}

}  // namespace tolvane
