#pragma once

#include "core/runtimeerror.h"

#include <QDate>
#include <QString>
#include <optional>

class clsHuffman;

namespace tolvane {

class Database;

// Where the day's automatic backup goes: Backup/<short weekday>/Bkp_<dd-MM>.bk below the
// program folder.
QString AutoBackupFolder(const QDate& day);
QString AutoBackupFile(const QDate& day);

// How a day's automatic backup went, for the window thread to report.
struct AutoBackupResult {
    std::optional<RuntimeError> fileError;   // a folder, copy or file step failed
    std::optional<RuntimeError> coderError;  // the coding failed
};

// Takes the day's backup of the company database, open in db, unless it exists already: a
// snapshot of the database coded by coder. Shows nothing and touches no widget, so it runs off
// the window thread; coder raises Progress as it works. The new file is complete before
// anything older is removed; a failure keeps the older backup. The first error ends it.
AutoBackupResult TakeAutoBackup(Database& db, clsHuffman& coder, const QDate& day);

// Shows how it failed, on the window thread: the short error box for the folder and file
// steps, the coder's own box for the coding.
void ReportAutoBackup(const AutoBackupResult& result);

}  // namespace tolvane
