// The files of a program folder as the build writes them and as a start and a print leave
// them: company data is readable by its owner only, and a file that is there already keeps
// its mode.
#include "core/clock.h"
#include "core/dbmodule.h"
#include "core/settings.h"
#include "shell/autobackup.h"
#include "shell/frmlogin.h"
#include "shell/mdimain.h"
#include "slips/report/slipprinting.h"
#include "tests/support/testsupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace tolvane;

namespace {

// The build's writer of the delivered databases, run as a build runs it.
bool makeDatabases(const QString& pristine, const QString& program) {
    QProcess makedb;
    makedb.setProcessChannelMode(QProcess::ForwardedChannels);
    makedb.start(QStringLiteral(TOLVANE_MAKEDB),
                 {QStringLiteral(TOLVANE_DATA_DIR), pristine, program});
    return makedb.waitForFinished(60000) && makedb.exitStatus() == QProcess::NormalExit &&
           makedb.exitCode() == 0;
}

// Every file and folder below folder with its mode, as "name 600".
QStringList modesBelow(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << QDir(folder).relativeFilePath(path) + QStringLiteral(" ") +
                   QString::number(test::modeOf(path), 8);
    }
    out.sort();
    return out;
}

PrintedSlip aSlip() {
    PrintedSlip s;
    s.grossTare = QStringLiteral("Gross");
    s.vchNo = QStringLiteral("1");
    s.grossWt = 15420;
    s.vehicleNo = QStringLiteral("PB10AX4521");
    s.fromDate = QDate(2026, 12, 12);
    s.fromTime = QStringLiteral("09:15 AM");
    return s;
}

}  // namespace

class tst_ProgramFiles : public QObject {
    Q_OBJECT

private slots:
    void ownerOnly() {
        // The machine's usual mask would let everyone read new files.
        const mode_t mask = ::umask(022);
        QTemporaryDir dir;
        const QString pristine = dir.filePath(QStringLiteral("pristine"));
        const QString program = dir.filePath(QStringLiteral("bin"));
        QVERIFY(makeDatabases(pristine, program));
        const QStringList built{QStringLiteral("Bookwell12.mdb 600"),
                                QStringLiteral("Companies12.mdb 600"),
                                QStringLiteral("Package.mdb 600")};
        QCOMPARE(modesBelow(pristine), built);
        QCOMPARE(modesBelow(program), built);

        // A start takes the day's backup and opens the company database; a print stages the
        // slip. Looked at while the program still holds both databases open.
        const QByteArray home = qgetenv("TOLVANE_HOME");
        qputenv("TOLVANE_HOME", QFile::encodeName(program));
        const QString pdf = dir.filePath(QStringLiteral("printer.pdf"));
        qputenv("TOLVANE_PRINT_PDF", QFile::encodeName(pdf));
        FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
        setClock(&clock);
        test::ScriptedPrompter prompts;
        MdiMain::setExitHandler([] {});
        frmLogin* login = frmLogin::ShowLogin();
        QTRY_VERIFY(login->isVisible());
        delete login;
        dbModule::ExecuteSQL(QStringLiteral("UPDATE Options SET OT3 = 'N', OT4 = 'Y'"));
        PrintSlipByRoute(aSlip());
        QVERIFY(QFileInfo::exists(pdf));
        QVERIFY(prompts.asked().isEmpty());
        const QString day = QDir(QStringLiteral("Backup")).filePath(
            QFileInfo(AutoBackupFolder(clock.now().date())).fileName());
        QCOMPARE(modesBelow(program),
                 QStringList({QStringLiteral("Backup 700"), day + QStringLiteral(" 700"),
                              day + QStringLiteral("/Bkp_12-12.bk 600")}) +
                     QStringList({QStringLiteral("Bookwell12.mdb 600"),
                                  QStringLiteral("Bookwell12.mdb-shm 600"),
                                  QStringLiteral("Bookwell12.mdb-wal 600"),
                                  QStringLiteral("Companies12.mdb 600"),
                                  QStringLiteral("Companies12.mdb-shm 600"),
                                  QStringLiteral("Companies12.mdb-wal 600"),
                                  QStringLiteral("Package.mdb 600")}));
        dbModule::CompanyDb.reset();
        dbModule::PrintingDb.reset();
        setClock(nullptr);
        qunsetenv("TOLVANE_PRINT_PDF");
        if (home.isNull())
            qunsetenv("TOLVANE_HOME");
        else
            qputenv("TOLVANE_HOME", home);

        // The build again: the program folder's files are the user's and stay as they are.
        const QString company = QDir(program).filePath(QStringLiteral("Bookwell12.mdb"));
        QVERIFY(QFile::setPermissions(company, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadGroup | QFile::ReadOther));
        const QByteArray data = test::fileBytes(company);
        QVERIFY(makeDatabases(pristine, program));
        QCOMPARE(test::modeOf(company), 0644u);
        QCOMPARE(test::fileBytes(company), data);
        ::umask(mask);
    }
};

QTEST_MAIN(tst_ProgramFiles)
#include "tst_programfiles.moc"
