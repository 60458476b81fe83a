#include "core/clock.h"
#include "core/database.h"
#include "core/settings.h"
#include "shell/autobackup.h"
#include "shell/frmlogin.h"
#include "shell/mdimain.h"
#include "datacare/clshuffman.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tolvane;

namespace {
const QDate kDay(2026, 12, 12);

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
}

void addSlip(int id) {
    auto db = Database::open(ProgramPath(kCompanyDbFile), DatabasePassword());
    db->addRow("Voucher", {{"VoucherID", id}, {"TransactionType", "Weight Slip"}, {"VehicleNo", "KA01"}});
}

// The day's backup as the start-up takes it (here on the test's thread), then its report.
void TakeAutoBackup(clsHuffman& coder, const QDate& day) {
    auto db = Database::openReadOnly(ProgramPath(kCompanyDbFile), DatabasePassword());
    ReportAutoBackup(tolvane::TakeAutoBackup(*db, coder, day));
}
}  // namespace

class tst_AutoBackup : public QObject {
    Q_OBJECT
private slots:
    void dailyRotation() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        addSlip(1);
        clsHuffman coder;
        QList<int> progress;
        connect(&coder, &clsHuffman::Progress, this, [&](int& p) { progress << p; });

        TakeAutoBackup(coder, kDay);
        const QString file = AutoBackupFile(kDay);
        QCOMPARE(QFileInfo(file).fileName(), QString("Bkp_12-12.bk"));
        QCOMPARE(QFileInfo(file).dir().dirName(), QLocale::system().toString(kDay, "ddd"));
        QCOMPARE(filesIn(AutoBackupFolder(kDay)), QStringList{"Bkp_12-12.bk"});
        QCOMPARE(progress.last(), 100);
        QVERIFY(prompts.asked().isEmpty());
        QCOMPARE(QFileInfo(AutoBackupFolder(kDay)).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        // The file decodes to the database as it was, keyed as it was.
        coder.DecodeFileTo(file, home.file("restored.mdb"));
        auto restored = Database::open(home.file("restored.mdb"), DatabasePassword());
        QCOMPARE(restored->scalar("SELECT VehicleNo FROM Voucher WHERE VoucherID = 1").toString(), QString("KA01"));

        // The same day again touches nothing and shows no progress.
        const QDateTime written = QFileInfo(file).lastModified();
        progress.clear();
        addSlip(2);
        TakeAutoBackup(coder, kDay);
        QVERIFY(progress.isEmpty());
        QCOMPARE(QFileInfo(file).lastModified(), written);

        // Another weekday has its own folder.
        TakeAutoBackup(coder, kDay.addDays(1));
        QVERIFY(QFileInfo::exists(AutoBackupFile(kDay.addDays(1))));

        // A week later the weekday's folder holds only the new day's file; the other stays.
        const QDate week = kDay.addDays(7);
        TakeAutoBackup(coder, week);
        QCOMPARE(filesIn(AutoBackupFolder(week)), QStringList{"Bkp_19-12.bk"});
        QVERIFY(QFileInfo::exists(AutoBackupFile(kDay.addDays(1))));
        QCOMPARE(QDir(home.file("Backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
        QVERIFY(prompts.asked().isEmpty());
    }

    void failuresKeepTheOlderBackup() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        clsHuffman coder;
        TakeAutoBackup(coder, kDay);
        const QString older = AutoBackupFile(kDay);
        const QDate week = kDay.addDays(7);

        // The coder cannot write its file (a folder stands in its place): it says so, and the
        // older backup stays.
        QDir().mkpath(AutoBackupFile(week) + "/blocked");
        TakeAutoBackup(coder, week);
        QCOMPARE(prompts.asked().size(), 1);
        QVERIFY(QFileInfo::exists(older));
        QVERIFY(!QFileInfo(AutoBackupFile(week)).isFile());
        QDir(AutoBackupFile(week)).removeRecursively();

        // No copy can be taken: the short box, and the older backup stays.
        {
            auto db = Database::openReadOnly(ProgramPath(kCompanyDbFile), DatabasePassword());
            db->executeScript("BEGIN;");
            ReportAutoBackup(tolvane::TakeAutoBackup(*db, coder, week));
        }
        QCOMPARE(prompts.asked().size(), 2);
        QCOMPARE(prompts.lastMessage().text,
                 QString("Error No. : 1\rA snapshot cannot be taken inside a transaction."));
        QVERIFY(QFileInfo::exists(older));
        QVERIFY(!QFileInfo::exists(AutoBackupFile(week)));

        // A read-only older file is not removed: the short box, and the new backup is kept.
        QFile::setPermissions(older, QFile::ReadOwner);
        TakeAutoBackup(coder, week);
        QCOMPARE(prompts.asked().size(), 3);
        QCOMPARE(prompts.lastMessage().text,
                 "Error No. : 75\rPath/File access error: cannot delete '" + older +
                     "': Permission denied");
        QVERIFY(QFileInfo::exists(older));
        QVERIFY(QFileInfo::exists(AutoBackupFile(week)));
    }

    // Two desks on one program folder starting day after day, each at the same moment as the
    // other: neither has anything to report, and each weekday's folder ends with the backup of
    // its last day alone.
    void twoDesksStartOnTheSameDay() {
        test::TestHome home;
        QProcess a, b;
        for (QProcess* desk : {&a, &b})
            desk->start(QStringLiteral(TOLVANE_BACKUPTAKER), {"2026-12-01", "30"});
        for (QProcess* desk : {&a, &b}) {
            QVERIFY(desk->waitForFinished(120000));
            QCOMPARE(QString::fromLocal8Bit(desk->readAllStandardError()), QString());
            QCOMPARE(desk->exitStatus(), QProcess::NormalExit);
            QCOMPARE(desk->exitCode(), 0);
        }
        const QDate last(2026, 12, 30);
        for (QDate day = last; day > last.addDays(-7); day = day.addDays(-1))
            QCOMPARE(filesIn(AutoBackupFolder(day)),
                     QStringList{QFileInfo(AutoBackupFile(day)).fileName()});
    }

    // Another desk starting today is still writing the day's backup: this desk takes it too and
    // says nothing; the other desk's unfinished file stays for it to finish, and the older
    // backup of the weekday goes.
    void anotherDesksBackupUnderWay() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        clsHuffman coder;
        TakeAutoBackup(coder, kDay);
        const QDate week = kDay.addDays(7);
        const QString theirs = AutoBackupFile(week) + ".Xy12Zq";
        const int fd = ::open(QFile::encodeName(theirs).constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX), 0);  // held while it writes, as a backup's writer does
        QCOMPARE(::write(fd, "HE3\r", 4), 4);
        TakeAutoBackup(coder, week);
        QVERIFY(prompts.asked().isEmpty());
        QCOMPARE(filesIn(AutoBackupFolder(week)),
                 QStringList({"Bkp_19-12.bk", "Bkp_19-12.bk.Xy12Zq"}));
        // The other desk finishes: its whole backup becomes the day's.
        QCOMPARE(::rename(QFile::encodeName(theirs).constData(),
                          QFile::encodeName(AutoBackupFile(week)).constData()),
                 0);
        ::close(fd);
        QCOMPARE(filesIn(AutoBackupFolder(week)), QStringList{"Bkp_19-12.bk"});
    }

    // The login's load takes the backup off the window thread: the progress bar runs to 100
    // while the window is still hidden, and the window shows once, after the backup.
    void loginTakesTheBackup() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        FixedClock clock(QDateTime(kDay, QTime(8, 0)));
        setClock(&clock);
        MdiMain::setExitHandler([] {});
        frmLogin* login = frmLogin::ShowLogin();
        setClock(nullptr);
        QVERIFY(login);
        QVERIFY(!login->isVisible());
        QList<int> progress;
        connect(login->ProgressBar1, &QProgressBar::valueChanged, this, [&](int p) {
            QVERIFY(!login->isVisible());
            QCOMPARE(login->windowTitle(), QString("Taking Auto Backup"));
            progress << p;
        });
        QTRY_VERIFY(login->isVisible());
        QVERIFY(progress.size() > 1);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(progress.last(), 100);
        QVERIFY(QFileInfo::exists(AutoBackupFile(kDay)));
        QCOMPARE(login->windowTitle(), QString("Please Log-in"));
        QVERIFY(!login->ProgressBar1->isVisible());
        QVERIFY(login->listUser->count() > 0);
        QVERIFY(prompts.asked().isEmpty());
        delete login;
    }
};

QTEST_MAIN(tst_AutoBackup)
#include "tst_autobackup.moc"
