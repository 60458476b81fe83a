#include "datacare/snapshot.h"

#include "core/runtimeerror.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tolvane {

namespace {

const QString kSource = QStringLiteral("WriteEncryptedSnapshot");
const QString kSchema = QStringLiteral("tolvane_snapshot");

// SQL text literal: the statement takes no bound values, so quotes are doubled.
QString literal(QString text) {
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

}  // namespace

void WriteEncryptedSnapshot(Database& db, const QString& path, const QString& key) {
    if (db.inTransaction())
        throw RuntimeError(1, QStringLiteral("A snapshot cannot be taken inside a transaction."),
                           kSource);
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    // Created here with owner-only access; the engine keeps the mode of an existing file.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throw RuntimeError(75,
                           QStringLiteral("Cannot create the snapshot beside '%1': %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno))),
                           kSource);
    ::close(fd);
    const QString tempPath = QFile::decodeName(temp);

    bool attached = false;
    try {
        db.executeScript(QStringLiteral("ATTACH DATABASE %1 AS %2 KEY %3;")
                             .arg(literal(tempPath), kSchema, literal(key)));
        attached = true;
        db.executeScript(QStringLiteral("BEGIN;"));
        try {
            db.executeScript(QStringLiteral("SELECT sqlcipher_export('%1');").arg(kSchema));
            const qint64 version =
                db.scalar(QStringLiteral("PRAGMA main.user_version")).toLongLong();
            db.executeScript(
                QStringLiteral("PRAGMA %1.user_version = %2;").arg(kSchema).arg(version));
            db.executeScript(QStringLiteral("COMMIT;"));
        } catch (...) {
            try {
                if (db.inTransaction()) db.executeScript(QStringLiteral("ROLLBACK;"));
            } catch (const std::exception&) {
                // The first error is the one worth reporting.
            }
            throw;
        }
        attached = false;
        db.executeScript(QStringLiteral("DETACH DATABASE %1;").arg(kSchema));
        if (::rename(temp.constData(), target.constData()) != 0)
            throw RuntimeError(75,
                               QStringLiteral("Cannot write the snapshot '%1': %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))),
                               kSource);
    } catch (...) {
        if (attached) {
            try {
                db.executeScript(QStringLiteral("DETACH DATABASE %1;").arg(kSchema));
            } catch (const std::exception&) {
                // The first error is the one worth reporting.
            }
        }
        ::unlink(temp.constData());
        ::unlink((temp + "-journal").constData());
        throw;
    }
}

}  // namespace tolvane
