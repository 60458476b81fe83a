#pragma once

#include <QDate>
#include <QString>

class clsHuffman;

namespace tolvane {

// Where the day's automatic backup goes: Backup/<short weekday>/Bkp_<dd-MM>.bk below the
// program folder.
QString AutoBackupFolder(const QDate& day);
QString AutoBackupFile(const QDate& day);

// Takes the day's backup of the company database unless it exists already. The new file is
// complete before anything older is removed; a failure keeps the older backup. Errors of the
// folder and file steps show the short error box; the coder reports its own.
void TakeAutoBackup(clsHuffman& coder, const QDate& day);

}  // namespace tolvane
