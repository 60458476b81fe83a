#include "core/dbmodule.h"

#include "core/errorbox.h"
#include "core/settings.h"

using namespace tolvane;

namespace dbModule {

std::shared_ptr<Database> CompanyDb;
std::shared_ptr<Database> PrintingDb;

QString DataPath() { return ProgramFolder(); }

void OpenCompanyDatabase() {
    Trapped([] {
        CompanyDb = Database::open(ProgramPath(QString::fromLatin1(kCompanyDbFile)),
                                   DatabasePassword());
    });
}

void OpenPrintingDatabase() {
    // The printing database has no key of its own.
    Trapped([] { PrintingDb = Database::open(ProgramPath(QString::fromLatin1(kPrintingDbFile))); });
}

namespace {
Database& require(const std::shared_ptr<Database>& db) {
    if (!db)
        throw RuntimeError(err::ObjectNotSet,
                           QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("dbModule"));
    return *db;
}
}  // namespace

Database& Company() { return require(CompanyDb); }
Database& Printing() { return require(PrintingDb); }

void ExecuteSQL(const QString& sql, const Params& params) { Company().execute(sql, params); }

CompanyEvents& Events() {
    static CompanyEvents events;
    return events;
}

void SlipFormLoadHook() {}
void SlipFormUnloadHook() {}

}  // namespace dbModule
