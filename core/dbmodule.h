#pragma once

#include "core/database.h"

#include <QObject>

#include <memory>

// The shared connections of the main program and the procedures that open them.
namespace dbModule {

// Empty until the first successful open; a later open replaces it without closing the one
// before (recordsets hold their rows, so they stay readable).
extern std::shared_ptr<tolvane::Database> CompanyDb;
extern std::shared_ptr<tolvane::Database> PrintingDb;

// The folder in which backup and restore find the company database: the program folder.
QString DataPath();

// On failure these show the error box and keep the connection they had. A new company
// connection goes on with the data the one before knew (a restore made elsewhere since is told
// at its next write, and the windows then hear replaced()).
void OpenCompanyDatabase();
void OpenPrintingDatabase();

// The open connections; a run-time error (not a crash) when never opened.
tolvane::Database& Company();
tolvane::Database& Printing();

// Runs one action query on the company database. Traps nothing.
void ExecuteSQL(const QString& sql, const tolvane::Params& params = {});

// Tells the windows that the company database's content was replaced as a whole (a restore,
// here or on another desk):
// a window that keeps rows read earlier reads them again, or closes.
class CompanyEvents : public QObject {
    Q_OBJECT
signals:
    void replaced();
};
CompanyEvents& Events();

// Called by the weigh-slip windows as they load and unload.
void SlipFormLoadHook();
void SlipFormUnloadHook();

}  // namespace dbModule
