#pragma once

#include "core/database.h"
#include "core/settings.h"

#include <QDateTime>
#include <QString>

#include <functional>

class clsHuffman;

namespace tolvane {

// The company database file of the data folder, and the files a backup or a restore writes.
QString CompanyFilePath();
// Where a restore decodes a backup before anything is replaced.
QString RestoreTempPath();
// The folder of the backups that the restore window offers: Backup in the data folder.
QString BackupFolder();
// Where a restore keeps the data it replaces: a backup file among the others in BackupFolder(),
// stamped with the time, which the restore window brings back as any backup.
QString ReplacedCopyPath(const QDateTime& at);
// Removes what a restore cut off by a crash or a power cut left in the data folder: the
// decoded copy with its log files, and the coder's unfinished file of it.
void RemoveRestoreLeftovers();

// Why a restore cannot write the company database (the file or its folder is read-only), as
// a sentence for the user; empty when it can.
QString CompanyDatabaseUnwritable();

// Removes from folder the backup files this program began there and left unfinished (the
// program ended while it wrote them); a file still being written, and any file another
// program wrote, stay.
void RemoveUnfinishedBackups(const QString& folder);
// Whether a file of that name is one that a backup writes first and then names as the backup:
// it may be another program's backup under way.
bool IsUnfinishedBackupName(const QString& fileName);

// Creates the folder, readable by its owner only, unless it exists (also when another program
// creates it at the same moment). Throws a RuntimeError that names the folder and the system's
// cause.
void MakeOwnerFolder(const QString& path);
// The run-time error of a file step that failed: "Path/File access error: cannot <what>
// '<path>': " and the system's words for cause (an errno value).
RuntimeError FileStepError(const QString& what, const QString& path, int cause);

// The company a backup names and a restore requires: the one company database of the data
// folder, named by its Company row (the first one); id is that row's number.
struct CompanyChoice {
    QString name;
    QString path;
    QString id;
};
CompanyChoice ReadCompanyChoice();

// folder + id + "_" + name + "_Backup.bk". Characters that a file system takes as a separator
// or refuses (/ \ : * ? " < > | and control characters) become "_", and a long name is cut,
// so the file always lands in folder itself.
QString BackupFileName(const QString& folder, const QString& companyId, const QString& companyName);

// A consistent snapshot of the company database, coded into target. For work off the window
// thread: a failure throws and leaves any older target as it was; step tells how far the
// backup came (a failed coding is reported with the coder's own box). Unfinished backups
// left in target's folder go first. inSnapshot, when given, runs inside the snapshot's read
// transaction, on the data the backup holds; what it throws ends the backup with nothing
// written.
enum class BackupStep { Snapshot, Coding };
void WriteBackup(clsHuffman& coder, const QString& target, BackupStep& step,
                 const std::function<void(Database&)>& inSnapshot = {});

// Decodes the backup file into RestoreTempPath() and prepares it for the restore (as
// PrepareRestore). Throws a RuntimeError that says why not; the company database is not
// touched either way.
void DecodeAndCheckBackup(clsHuffman& coder, const QString& backupFile,
                          const QString& key = DatabasePassword());

// Checks the decoded database file at decodedPath (CheckCompanyDatabase) and stamps it as
// restored data (Database::stampAsRestored), so that every program working on the company
// database learns of the restore at its next write. Throws a RuntimeError.
void PrepareRestore(const QString& decodedPath, const QString& key = DatabasePassword());

// Checks that the database file at path is a sound company database of this program that
// someone can log in to: it opens with the key, passes the engine's integrity check, has the
// system's tables with the fields the program reads, and a user; and one user of the position
// SUPER USER whom the login finds by name (no other user of that name has a lower number) and
// whose password it can check. Throws a RuntimeError that says why not.
void CheckCompanyDatabase(const QString& path, const QString& key = DatabasePassword());

// Keeps a snapshot of the company database as the backup file keepPath, coded by coder,
// then writes the decoded database, prepared by PrepareRestore, into it through an open
// connection, in one write transaction that holds from the snapshot to the end of the write:
// every connection, of this program or another, reads the restored data next, a save made
// meanwhile lands in the restored data, and a failure leaves the company database as it was
// (and keeps no copy). The program that restores takes the new data as its own with
// Database::adoptRestoredData. underLock, when given, runs once that write transaction holds,
// on a connection that reads the company database as it now stands; what it throws ends the
// restore with nothing written.
void RestoreCompanyDatabase(const QString& decodedPath, const QString& keepPath, clsHuffman& coder,
                            const QString& key = DatabasePassword(),
                            const std::function<void(Database&)>& underLock = {});

// Removes a database file the program wrote for itself, with its log files.
void RemoveDatabaseFile(const QString& path);

}  // namespace tolvane
