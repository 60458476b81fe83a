#include "shell/autobackup.h"

#include "core/database.h"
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

void TakeAutoBackup(clsHuffman& coder, const QDate& day) {
    Trapped(ErrorBoxForm::Short, [&] {
        makeFolder(ProgramPath(QStringLiteral("Backup")));
        const QString folder = AutoBackupFolder(day);
        makeFolder(folder);
        const QString target = AutoBackupFile(day);
        if (QFileInfo::exists(target)) return;  // the day's backup is taken

        // A consistent copy of the database, never a file caught in the middle of a write.
        const QString snapshot = QDir(folder).filePath(QStringLiteral(".snapshot.tmp"));
        const QString part = target + QStringLiteral(".part");
        {
            auto db = Database::open(ProgramPath(QString::fromLatin1(kCompanyDbFile)), DatabasePassword());
            WriteEncryptedSnapshot(*db, snapshot);
        }
        const bool encoded = coder.EncodeFile(snapshot, part);
        QFile::remove(snapshot);
        if (!encoded) {
            QFile::remove(part);
            return;  // the coder said why; the older backup stays
        }
        QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
        if (!QFile::rename(part, target))
            throw RuntimeError(75, QStringLiteral("Path/File access error: %1").arg(target));
        // Only now the same weekday's older backups go.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString& f : files) {
            const QString path = QDir(folder).filePath(f);
            if (path != target) removeFile(path);
        }
    });
}

}  // namespace tolvane
