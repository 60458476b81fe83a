#include "shell/autobackup.h"

#include "core/errorbox.h"
#include "core/settings.h"
#include "datacare/clshuffman.h"
#include "datacare/snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace tolvane {

namespace {
constexpr QFile::Permissions kOwnerFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

void makeFolder(const QString& path) {
    if (QFileInfo(path).isDir()) return;
    if (!QDir().mkdir(path) || !QFile::setPermissions(path, kOwnerFolder))
        throw RuntimeError(75, QStringLiteral("Path/File access error: %1").arg(path));
}

void removeFile(const QString& path) {
    // Removed without forcing: a file marked read-only stays and is an error (even for root).
    if (!(QFileInfo(path).permissions() & QFile::WriteOwner) || !QFile::remove(path))
        throw RuntimeError(75, QStringLiteral("Path/File access error: %1").arg(path));
}
}  // namespace

QString AutoBackupFolder(const QDate& day) {
    return QDir(ProgramPath(QStringLiteral("Backup")))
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
        makeFolder(ProgramPath(QStringLiteral("Backup")));
        makeFolder(AutoBackupFolder(day));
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
        if (!QFile::rename(part, target))
            throw RuntimeError(75, QStringLiteral("Path/File access error: %1").arg(target));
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
