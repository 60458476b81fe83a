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

#include <unistd.h>

namespace tolvane {

namespace {
void removeFile(const QString& path) {
    // Removed without forcing: a file marked read-only stays and is an error (even for root).
    if (!(QFileInfo(path).permissions() & QFile::WriteOwner))
        throw FileStepError(QStringLiteral("delete"), path, EACCES);
    if (::unlink(QFile::encodeName(path).constData()) != 0)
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
    const QString part = target + QStringLiteral(".part");
    QByteArray snapshot;
    try {
        MakeOwnerFolder(BackupFolder());
        MakeOwnerFolder(AutoBackupFolder(day));
        if (QFileInfo::exists(target)) return result;  // the day's backup is taken
        // A consistent copy of the database, never a file caught in the middle of a write.
        snapshot = EncryptedSnapshot(db);
    } catch (const std::exception& e) {
        result.fileError = AsRuntimeError(e);
        return result;
    }
    try {
        coder.EncodeToFileOrThrow(std::move(snapshot), part);
    } catch (const std::exception& e) {
        result.coderError = AsRuntimeError(e);  // the older backup stays
        return result;
    }
    try {
        if (::rename(QFile::encodeName(part).constData(),
                     QFile::encodeName(target).constData()) != 0)
            throw FileStepError(QStringLiteral("rename to"), target, errno);
        // Only now the same weekday's older backups go.
        const QDir folder(AutoBackupFolder(day));
        for (const QString& f : folder.entryList(QDir::Files | QDir::Hidden)) {
            const QString path = folder.filePath(f);
            if (path != target) removeFile(path);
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
