#include "core/dbmodule.h"

#include "core/errorbox.h"
#include "core/settings.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

using namespace tolvane;

namespace dbModule {

std::shared_ptr<Database> CompanyDb;
std::shared_ptr<Database> PrintingDb;

QString DataPath() { return ProgramFolder(); }

namespace {

// The windows hear of a restore made elsewhere once no box is open: a window closed under a
// box would be gone when the handler that showed it goes on.
void TellWindowsRestored() {
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(200, &Events(), &TellWindowsRestored);
        return;
    }
    emit Events().replaced();
}

}  // namespace

void OpenCompanyDatabase() {
    [[maybe_unused]] static const bool installed = [] {
        Events();  // lives on this, the window thread
        Database::setRestoreNoticed([] {
            QMetaObject::invokeMethod(&Events(), &TellWindowsRestored, Qt::QueuedConnection);
        });
        return true;
    }();
    Trapped([] {
        auto fresh =
            Database::open(ProgramPath(QString::fromLatin1(kCompanyDbFile)), DatabasePassword());
        // The program goes on with the data it knew, so a restore made elsewhere since is
        // still told at its next write.
        if (CompanyDb && CompanyDb->path() == fresh->path()) fresh->continueFrom(*CompanyDb);
        CompanyDb = std::move(fresh);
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
