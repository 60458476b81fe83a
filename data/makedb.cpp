// Writes the delivered databases from their SQL text. The pristine set is rebuilt whenever the
// SQL changes; the program folder only ever receives a database that is not there yet.
#include "core/database.h"
#include "core/passwordhash.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

#include <sys/stat.h>

using namespace tolvane;

namespace {

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw RuntimeError(53, QStringLiteral("Cannot read ") + path);
    return QString::fromUtf8(f.readAll());
}

void runScript(sqlite3* db, const QString& sql, const QString& what) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        const QString m = QString::fromUtf8(msg ? msg : "unknown error");
        sqlite3_free(msg);
        throw RuntimeError(1, what + QStringLiteral(": ") + m);
    }
}

// Builds one database into a temporary file and renames it into place, so a failed build
// never leaves half a database behind.
void build(const QString& target, const QString& sqlFile, const QString& key, bool addAdmin) {
    const QString tmp = target + QStringLiteral(".tmp");
    QFile::remove(tmp);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tmp.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        throw RuntimeError(1, QStringLiteral("Cannot create ") + tmp);
    try {
        if (!key.isEmpty()) {
            QString k = key;
            k.replace(QLatin1Char('\''), QStringLiteral("''"));
            runScript(db, QStringLiteral("PRAGMA key = '%1';").arg(k), tmp);
        }
        runScript(db, QStringLiteral("BEGIN;\n") + readText(sqlFile) + QStringLiteral("\nCOMMIT;"),
                  sqlFile);
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(tmp);
        throw;
    }
    sqlite3_close(db);
    if (addAdmin) {
        auto conn = Database::open(tmp, key);
        const QString pw = qEnvironmentVariable("TOLVANE_ADMIN_PASSWORD", QStringLiteral("admin"));
        conn->addRow(QStringLiteral("Users"), {{QStringLiteral("UserID"), 1},
                                               {QStringLiteral("UserName"), QStringLiteral("ADMIN")},
                                               {QStringLiteral("UserFullName"), QStringLiteral("ADMIN")},
                                               {QStringLiteral("Password"), HashPassword(pw)},
                                               {QStringLiteral("UserPosition"),
                                                QStringLiteral("SUPER USER")}});
    }
    QFile::remove(target);
    if (!QFile::rename(tmp, target)) throw RuntimeError(1, QStringLiteral("Cannot write ") + target);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: makedb SQL_DIR PRISTINE_DIR PROGRAM_DIR\n");
        return 2;
    }
    const QDir sqlDir(args[1]), pristine(args[2]), program(args[3]);
    struct Db {
        const char* file;
        const char* sql;
        bool keyed;
    } dbs[] = {{"Bookwell12.mdb", "company.sql", true},
               {"Companies12.mdb", "printing.sql", false},
               {"Package.mdb", "package.sql", false}};
    const QString dbKey = qEnvironmentVariable("TOLVANE_DB_PASSWORD", QStringLiteral("quoxfernal"));
    try {
        QDir().mkpath(pristine.path());
        QDir().mkpath(program.path());
        // The databases hold company data, and the print staging a slip in plain text: every
        // file written from here on is readable by its owner only.
        ::umask(S_IRWXG | S_IRWXO);
        for (const Db& d : dbs) {
            const QString name = QString::fromLatin1(d.file);
            build(pristine.filePath(name), sqlDir.filePath(QString::fromLatin1(d.sql)),
                  d.keyed ? dbKey : QString(), d.keyed);
        }
        for (const Db& d : dbs) {
            const QString name = QString::fromLatin1(d.file);
            if (QFile::exists(program.filePath(name))) continue;  // never overwrite a user's data
            if (!QFile::copy(pristine.filePath(name), program.filePath(name)))
                throw RuntimeError(1, QStringLiteral("Cannot copy ") + name);
        }
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "makedb: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
