// Speed of the start-up's daily backup on a company database of a million weigh slips, against
// a plain copy of the same file (read, written and flushed to disk, as the backup is). Also the
// copy taken the earlier way (ATTACH + sqlcipher_export, which re-encrypts every page), and the
// longest pause of the window thread while the login loads and takes the backup.
//
//   bench_startup_backup [--rows N] [--db FOLDER]
//
// --db keeps the generated database in FOLDER and reuses it on the next run.

#include "bench/benchutil.h"
#include "bench/slipdatabase.h"
#include "core/database.h"
#include "core/settings.h"
#include "datacare/clshuffman.h"
#include "datacare/snapshot.h"
#include "shell/autobackup.h"
#include "shell/frmlogin.h"
#include "shell/mdimain.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::fail;
using bench::secondsOf;

// What `cp` and then `sync` do for one file.
void plainCopy(const QString& from, const QString& to) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    const int out =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) fail(QStringLiteral("cannot open the files of the plain copy"));
    std::vector<char> buffer(8 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) fail(QStringLiteral("cannot read %1").arg(from));
        if (n == 0) break;
        if (::write(out, buffer.data(), size_t(n)) != n)
            fail(QStringLiteral("cannot write %1").arg(to));
    }
    if (::fsync(out) != 0) fail(QStringLiteral("cannot flush %1").arg(to));
    ::close(in);
    ::close(out);
}

// The day's backup as the login's load takes it off the window thread.
void startupBackup(const QString& path, const QDate& day) {
    QDir(tolvane::ProgramPath(QStringLiteral("Backup"))).removeRecursively();
    auto db = tolvane::Database::openReadOnly(path, QString::fromLatin1(bench::kBenchKey));
    clsHuffman coder;
    const tolvane::AutoBackupResult r = tolvane::TakeAutoBackup(*db, coder, day);
    if (r.fileError || r.coderError)
        fail((r.fileError ? r.fileError : r.coderError)->description());
    if (!QFile::exists(tolvane::AutoBackupFile(day))) fail(QStringLiteral("no backup written"));
}

// The copy as it was taken before: every page decrypted and encrypted again by the export.
void exportedSnapshot(const QString& path, const QString& to) {
    QFile::remove(to);
    QFile(to).open(QIODevice::WriteOnly);  // the connection opens, but does not create, files
    sqlite3* db = bench::OpenKeyed(path);
    const QString sql = QStringLiteral(
                            "ATTACH DATABASE '%1' AS snap KEY '%2'; BEGIN; "
                            "SELECT sqlcipher_export('snap'); COMMIT; DETACH DATABASE snap;")
                            .arg(to, QLatin1String(bench::kBenchKey));
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK)
        fail(QString::fromUtf8(msg ? msg : "export failed"));
    sqlite3_close(db);
}

struct LoginLoad {
    double seconds = 0;
    double longestPause = 0;
};

// The login loads as at start-up (the day's backup not yet taken) while a timer on the window
// thread ticks every millisecond; the longest gap between ticks is the longest freeze.
LoginLoad loginLoad() {
    QDir(tolvane::ProgramPath(QStringLiteral("Backup"))).removeRecursively();
    LoginLoad result;
    auto last = std::chrono::steady_clock::now();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        result.longestPause =
            std::max(result.longestPause, std::chrono::duration<double>(now - last).count());
        last = now;
    });
    ticker.start(1);
    QPointer<tolvane::frmLogin> login;
    result.seconds = secondsOf([&] {
        last = std::chrono::steady_clock::now();
        login = tolvane::frmLogin::ShowLogin(nullptr, [] { QApplication::exit(); });
        QApplication::exec();
    });
    if (!login || !login->isVisible()) fail(QStringLiteral("the login did not load"));
    delete login;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const auto [rows, folder, path] = bench::SlipBenchHome(app.arguments(), temp);
    tolvane::MdiMain::setExitHandler([] {});
    const QDate day = QDate::currentDate();
    const QString copy = QDir(folder).filePath(QStringLiteral("copy.mdb"));

    // Runs taken in turn, so that a busy moment of the machine hits both alike; the best of
    // each counts.
    double plain = 1e9, backup = 1e9, snapshot = 1e9;
    for (int run = 0; run < 3; ++run) {
        plain = std::min(plain, secondsOf([&] { plainCopy(path, copy); }));
        QFile::remove(copy);
        backup = std::min(backup, secondsOf([&] { startupBackup(path, day); }));
        snapshot = std::min(snapshot, secondsOf([&] {
                                auto db = tolvane::Database::openReadOnly(
                                    path, QString::fromLatin1(bench::kBenchKey));
                                if (tolvane::EncryptedSnapshot(*db).isEmpty())
                                    fail(QStringLiteral("an empty snapshot"));
                            }));
    }
    const double exported = secondsOf([&] { exportedSnapshot(path, copy); });
    QFile::remove(copy);
    const LoginLoad load = loginLoad();

    const double mb = QFile(path).size() / 1e6;
    const double ratio = backup / plain;
    std::printf("company database: %lld weigh slips, %.0f MB\n", rows, mb);
    std::printf("%-44s %8.2f s  %6.0f MB/s\n", "plain copy (read, write, flush)", plain,
                mb / plain);
    std::printf("%-44s %8.2f s  %6.0f MB/s  %5.2fx the copy\n",
                "start-up backup (snapshot, code, write)", backup, mb / backup, ratio);
    std::printf("%-44s %8.2f s\n", "  of it the snapshot (open, copy pages)", snapshot);
    std::printf("%-44s %8.2f s  %5.1fx the snapshot\n",
                "earlier snapshot (ATTACH + sqlcipher_export)", exported, exported / snapshot);
    std::printf("%-44s %8.2f s, window thread paused at most %.0f ms\n",
                "login load with the backup", load.seconds, load.longestPause * 1000);
    std::printf("target: backup within 3x of the plain copy: %s\n",
                ratio <= 3.0 ? "met" : "NOT met");
    return 0;
}
