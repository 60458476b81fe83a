#include "shell/autobackup.h"

#include "core/errorbox.h"
#include "datacare/clshuffman.h"
#include "datacare/companyfile.h"
#include "datacare/snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {
void removeFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // A file gone already was removed by another desk starting today.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (errno == ENOENT) return;
        throw FileStepError(QStringLiteral("delete"), path, errno);
    }
    // Removed without forcing: a file marked read-only stays and is an error (even for root).
    if (!(st.st_mode & S_IWUSR)) throw FileStepError(QStringLiteral("delete"), path, EACCES);
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        throw FileStepError(QStringLiteral("delete"), path, errno);
}
}  // namespace

QString AutoBackupFolder(const QDate& day) {
    return QDir(BackupFolder())
        .filePath(QLocale::system().toString(day, QStringLiteral("ddd")));
}

QString AutoBackupFile(const QDate& day) {
    return QDir(AutoBackupFolder(day))
        .filePath(QStringLiteral("Bkp_") + day.toString(QStringLiteral("dd-MM")) + QStringLiteral(".bk"));
}

AutoBackupResult TakeAutoBackup(Database& db, clsHuffman& coder, const QDate& day) {
    AutoBackupResult result;
    const QString target = AutoBackupFile(day);
    QByteArray snapshot;
    try {
        MakeOwnerFolder(BackupFolder());
        MakeOwnerFolder(AutoBackupFolder(day));
        if (QFileInfo(target).isFile()) return result;  // the day's backup is taken
        // A consistent copy of the database, never a file caught in the middle of a write.
        snapshot = EncryptedSnapshot(db);
    } catch (const std::exception& e) {
        result.fileError = AsRuntimeError(e);
        return result;
    }
    try {
        // Written under a temporary name of its own and then named as the day's backup, so
        // that another desk starting today, writing it too, meets no half-written file: either
        // whole backup may end up as the day's.
        coder.EncodeToFileOrThrow(std::move(snapshot), target);
    } catch (const std::exception& e) {
        result.coderError = AsRuntimeError(e);  // the older backup stays
        return result;
    }
    try {
        // Only now the same weekday's older backups go; another desk's backup of today that
        // is still being written stays, and one it left unfinished goes.
        const QDir folder(AutoBackupFolder(day));
        RemoveUnfinishedBackups(folder.path());
        for (const QString& f : folder.entryList(QDir::Files | QDir::Hidden)) {
            const QString path = folder.filePath(f);
            if (path != target && !IsUnfinishedBackupName(f)) removeFile(path);
        }
    } catch (const std::exception& e) {
        result.fileError = AsRuntimeError(e);
    }
    return result;
}

void ReportAutoBackup(const AutoBackupResult& result) {
    if (result.fileError) ShowErrorBox(*result.fileError, ErrorBoxForm::Short);
    if (result.coderError) clsHuffman::ReportEncodeError(*result.coderError);
}

}  // namespace tolvane
