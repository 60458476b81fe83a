// Backup and restore through their windows: the main window's Company menu, the company
// chooser, the file names, the work off the window thread, the restore written into the live
// database with other connections open, and backups that must change nothing.
#include "core/clock.h"
#include "core/dbmodule.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "core/passwordhash.h"
#include "core/settings.h"
#include "datacare/clshuffman.h"
#include "datacare/coderjob.h"
#include "datacare/companyfile.h"
#include "datacare/frmbackup.h"
#include "datacare/frmrestore.h"
#include "datacare/frmselectcompany.h"
#include "datacare/snapshot.h"
#include "shell/acpribbon.h"
#include "shell/autobackup.h"
#include "shell/mdimain.h"
#include "slips/frmmilkpurchase.h"
#include "slips/frmmilkpurchaseregister.h"
#include "slips/modifyvoucher.h"
#include "tests/slips/storedslips.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/file.h>
#include <sys/resource.h>

using namespace tolvane;
using slipfixture::storedSlip;

namespace {

const QDateTime kNow(QDate(2024, 3, 1), QTime(17, 30));  // the stored slips' day

using test::child;
void click(QWidget* w, const char* name) {
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}
QString text(QWidget* w, const char* name) {
    if (auto* box = w->findChild<QLineEdit*>(QString::fromLatin1(name))) return box->text();
    return child<QLabel>(w, name)->text();
}

void addSlip(qint64 id, const QString& vehicle) {
    Fields f = storedSlip(id, "Auto", id);
    slipfixture::setField(f, "VehicleNo", vehicle);
    dbModule::Company().addRow("Voucher", f);
}
QStringList vehicles(Database& db) {
    QStringList out;
    db.forEach("SELECT VehicleNo FROM Voucher ORDER BY VoucherID", {}, [&](const Row& r) {
        out << r.text("VehicleNo");
        return true;
    });
    return out;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// The company database as it lies on disk: the file and its write-ahead log.
QList<QByteArray> companyOnDisk() {
    return {bytesOf(CompanyFilePath()), bytesOf(CompanyFilePath() + "-wal")};
}
// The copies of replaced data a restore kept, and anything a restore left in the data folder.
QStringList keptCopies() {
    return QDir(BackupFolder()).entryList({"Bookwell12_*"}, QDir::Files) +
           QDir(dbModule::DataPath()).entryList({"Bookwell12_*"}, QDir::Files);
}

// Picks the one company in the chooser that the window's "Select Company" opens.
void chooseCompany(QWidget* w) {
    click(w, "cmdSelectCompany");
    QCOMPARE(modVoucherModify::CallingFormId, qobject_cast<frmBackup*>(w) ? 22 : 26);
    frmSelectCompany* chooser = nullptr;
    for (QWidget* c : QApplication::allWidgets())
        if (auto* s = qobject_cast<frmSelectCompany*>(c); s && !s->isHidden()) chooser = s;
    QVERIFY(chooser);
    click(chooser, "cmdSelect");
}

// Lets the window's work run to its end (a restore runs two pieces of work).
bool finishWork(QWidget* w) {
    QPointer<QWidget> alive(w);
    while (alive && w->findChild<CoderJob*>()->isRunning()) {
        QSignalSpy done(w->findChild<CoderJob*>(), &CoderJob::finished);
        if (!done.wait(60000)) return false;
    }
    return true;
}

// A backup of the company database as it stands, written to path.
void writeBackup(const QString& path) {
    clsHuffman coder;
    BackupStep step;
    WriteBackup(coder, path, step);
}

// A backup file coded from the bytes of a database file.
void encodeFile(const QString& source, const QString& path) {
    clsHuffman coder;
    coder.EncodeFileOrThrow(source, path);
}

// Files of this process may grow to at most bytes for the rest of the scope: a write past
// that fails as it would on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

QWidget* openWindow(QWidget* w) {
    ShowForm(w);
    return w;
}

}  // namespace

class tst_BackupRestore : public QObject {
    Q_OBJECT

    FixedClock clock_{kNow};

private slots:
    void init() {
        clock_.set(kNow);
        setClock(&clock_);
        // Logged in as the delivered ADMIN.
        test::logInAs(1);
        MdiMain::setExitHandler([] {});
    }
    void cleanup() {
        if (MdiMain::exists()) delete MdiMain::instance();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->testAttribute(Qt::WA_DeleteOnClose)) w->close();
        QTest::qWait(0);
        setClock(nullptr);
        modVoucherModify::LogOut();
    }

    // What the operator does: back up from the Company menu, delete a slip, restore, and the
    // slip is back, in the database and in the open statement, while another program holds
    // the database open.
    void backUpDeleteRestoreThroughTheMainWindow() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addSlip(1, "MH12AB1111");
        addSlip(2, "MH12AB2222");
        auto companion = Database::open(CompanyFilePath(), DatabasePassword());
        QCOMPARE(vehicles(*companion).size(), 2);

        MdiMain* main = MdiMain::instance();
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QMenu* company = main->menu("mnuCompany");
        QVERIFY(company->menuAction()->isEnabled());
        QVERIFY(main->menuItem("mnuBackup")->isEnabled());
        QVERIFY(main->menuItem("mnuRestore")->isEnabled());

        // Backup, of settings the main window has not read.
        dbModule::Company().execute("UPDATE Options SET OT33 = '9815000000'");
        QVERIFY(!main->OptionsSet->smsMobile);
        QTemporaryDir media;
        main->menuItem("mnuBackup")->trigger();
        QWidget* backup = main->singleInstance("frmBackup");
        QVERIFY(backup);
        chooseCompany(backup);
        QCOMPARE(text(backup, "txtCompanyName"), QString("Sunrise Weighbridge"));
        QCOMPARE(text(backup, "txtCompanyID"), QString("1"));
        QCOMPARE(text(backup, "txtCompany"), QDir::toNativeSeparators(home.path()));
        prompts.answerText(media.path());
        click(backup, "cmdBrowse");
        QCOMPARE(text(backup, "txtPath"), media.path());
        click(backup, "cmdCreateBackup");
        QVERIFY(finishWork(backup));
        QTRY_VERIFY(!main->singleInstance("frmBackup"));
        const QString file = QDir(media.path()).filePath("1_Sunrise Weighbridge_Backup.bk");
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(prompts.messageTexts(), QStringList{"The backup was written to\r" + file});

        // The statement lists both slips; slip 2 is deleted in its own window; a new one is
        // saved meanwhile.
        QTest::mouseClick(main->ACPRibbon2->button("3"), Qt::LeftButton);
        auto* statement = main->mdiArea->activeSubWindow();
        QCOMPARE(statement->widget()->objectName(), QString("frmMilkPurchaseRegister"));
        QTableView* list = child<QTableView>(statement->widget(), "lv1");
        QTRY_COMPARE(list->model()->rowCount(), 2);
        ModifyVoucher(2);
        QWidget* slipWindow = main->mdiArea->activeSubWindow()->widget();
        QCOMPARE(slipWindow->objectName(), QString("frmMilkPurchase"));
        prompts.answer(Answer::Yes);
        click(slipWindow, "cmdDelete");
        QCOMPARE(prompts.lastMessage().text, QString("Voucher Deleted."));
        addSlip(3, "MH12AB3333");
        QCOMPARE(vehicles(dbModule::Company()), QStringList({"MH12AB1111", "MH12AB3333"}));
        // The company window shows the company as it is now.
        QTest::mouseClick(main->ACPRibbon2->button("5"), Qt::LeftButton);
        QVERIFY(main->singleInstance("frmCompany"));

        // Restore.
        main->menuItem("mnuRestore")->trigger();
        QWidget* restore = main->singleInstance("frmRestore");
        QVERIFY(restore);
        chooseCompany(restore);
        prompts.answerText(file);
        click(restore, "File1");
        QCOMPARE(text(restore, "Label1_1"), file);
        prompts.answer(Answer::Yes);
        prompts.clear();
        click(restore, "cmdRestore");
        QVERIFY(finishWork(restore));
        QTRY_VERIFY(!main->singleInstance("frmRestore"));

        // Asked once, naming the file, its date and where the replaced data goes.
        QCOMPARE(prompts.asked().size(), 1);
        const MessageRequest asked = prompts.lastMessage();
        const QString kept = ReplacedCopyPath(kNow);
        QCOMPARE(asked.title, QString("Restore"));
        QCOMPARE(asked.buttons, Buttons::YesNo);
        QCOMPARE(asked.defaultAnswer, Answer::No);
        QVERIFY(asked.text.contains("\r" + file + "\rwritten on " +
                                    QFileInfo(file).lastModified().toString("dd-MM-yyyy hh:mm") +
                                    "?"));
        QVERIFY(asked.text.endsWith("\r" + kept));

        // The slips are as backed up, for this program and for the other connection.
        const QStringList backedUp{"MH12AB1111", "MH12AB2222"};
        QCOMPARE(vehicles(dbModule::Company()), backedUp);
        QCOMPARE(vehicles(*companion), backedUp);
        QCOMPARE(companion->scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(companion->scalar("PRAGMA journal_mode").toString(), QString("wal"));
        // The replaced data is kept as a backup, under the key.
        clsHuffman coder;
        coder.DecodeFileTo(kept, home.file("kept.mdb"));
        auto keptDb = Database::open(home.file("kept.mdb"), DatabasePassword());
        QCOMPARE(vehicles(*keptDb), QStringList({"MH12AB1111", "MH12AB3333"}));
        QCOMPARE(keptCopies(), QStringList{QFileInfo(kept).fileName()});

        // The slip and company windows that showed replaced data are gone; the statement
        // stays and lists the slips again.
        QTRY_VERIFY(!main->singleInstance("frmCompany"));
        QStringList open;
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
            open << sub->widget()->objectName();
        QCOMPARE(open, QStringList{"frmMilkPurchaseRegister"});
        main->mdiArea->setActiveSubWindow(statement);
        QTRY_COMPARE(list->model()->rowCount(), 2);
        // The main window reads the settings again: the backup's mobile number is the one.
        QVERIFY(main->OptionsSet);
        QCOMPARE(main->OptionsSet->smsMobile, std::optional<QString>("9815000000"));
    }

    void unrestorableBackupsChangeNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        // clang-format off
        QTest::newRow("checksum changed") << "checksum" << "checksum did not match";
        QTest::newRow("cut short") << "truncated" << "";
        QTest::newRow("empty file") << "empty" << "damaged or cut short";
        QTest::newRow("not a backup") << "foreign" << "identification string not found";
        QTest::newRow("missing file") << "missing" << "Source file does not exist";
        QTest::newRow("database under another key") << "wrong key" << "opens with the database password (another key, or a damaged file)";
        QTest::newRow("database of another program") << "no tables" << "has no table MilkRates";
        QTest::newRow("damaged database") << "damaged" << "The database in it is damaged";
        QTest::newRow("no user") << "no users" << "It has no user: after the restore nobody could log in.";
        QTest::newRow("no SUPER USER") << "no super user" << "None of its users holds the position SUPER USER: after the restore nobody could restore again or manage the users.";
        QTest::newRow("no password field") << "no password" << "Its table Users has no field Password, which this program reads: after the restore nobody could log in.";
        const QString superUserCannot = "No user of the position SUPER USER in it could log in: user number %1. After the restore nobody could restore again or manage the users.";
        QTest::newRow("the only SUPER USER without a password") << "null password" << superUserCannot.arg("1 (ADMIN) has no password the login can check");
        QTest::newRow("the only SUPER USER without a name") << "null name" << superUserCannot.arg("1 has no name");
        QTest::newRow("the only SUPER USER shadowed by a user of its name")
            << "shadowed" << superUserCannot.arg("5 (ADMIN) has the name of user number 2, whom the login finds first");
        // clang-format on
    }
    void unrestorableBackupsChangeNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addSlip(1, "MH12AB1111");

        const QString bad = home.file("bad.bk");
        const QString snapshot = home.file("snapshot.mdb");
        auto writeBytes = [&](const QByteArray& bytes) {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        if (kind == "checksum" || kind == "truncated") {
            writeBackup(bad);
            QByteArray bytes = bytesOf(bad);
            if (kind == "checksum")
                bytes[4] = char(bytes[4] ^ 0x5a);
            else
                bytes.truncate(bytes.size() / 2);
            writeBytes(bytes);
        } else if (kind == "empty") {
            writeBytes({});
        } else if (kind == "foreign") {
            writeBytes("Weighbridge notes, not a backup.\n");
        } else if (kind != "missing") {
            WriteEncryptedSnapshot(dbModule::Company(), snapshot);
            if (kind == "wrong key") {
                Database::open(snapshot, DatabasePassword())
                    ->executeScript("PRAGMA rekey = 'another key';");
            } else if (kind == "no tables") {
                auto db = Database::open(snapshot, DatabasePassword());
                db->executeScript("DROP TABLE MilkRates;");
            } else if (kind == "no users") {
                Database::open(snapshot, DatabasePassword())->execute("DELETE FROM Users");
            } else if (kind == "no super user") {
                // The position in other letter case does not count, as at the login.
                auto db = Database::open(snapshot, DatabasePassword());
                db->execute("UPDATE Users SET UserPosition = 'super user'");
                db->addRow("Users",
                           {{"UserID", 2}, {"UserName", "CLERK1"}, {"UserPosition", "CLERK"}});
            } else if (kind == "null password") {
                Database::open(snapshot, DatabasePassword())
                    ->execute("UPDATE Users SET Password = NULL WHERE UserID = 1");
            } else if (kind == "null name") {
                Database::open(snapshot, DatabasePassword())
                    ->execute("UPDATE Users SET UserName = NULL WHERE UserID = 1");
            } else if (kind == "shadowed") {
                // The login finds the lowest number of the name, blanks around it not counting.
                auto db = Database::open(snapshot, DatabasePassword());
                db->execute("UPDATE Users SET UserID = 5 WHERE UserID = 1");
                db->addRow("Users", {{"UserID", 2},
                                     {"UserName", "admin "},
                                     {"UserPosition", "CLERK"},
                                     {"Password", HashPassword("clerk")}});
            } else if (kind == "no password") {
                Database::open(snapshot, DatabasePassword())
                    ->executeScript(
                        "CREATE TABLE Users2 (UserID INTEGER PRIMARY KEY, UserName TEXT, "
                        "UserFullName TEXT, UserPosition TEXT);"
                        "INSERT INTO Users2 SELECT UserID, UserName, UserFullName, UserPosition "
                        "FROM Users; DROP TABLE Users; ALTER TABLE Users2 RENAME TO Users;");
            } else if (kind == "damaged") {
                // The slips' page, not the schema's: the file opens, the check fails.
                const qint64 page =
                    Database::open(snapshot, DatabasePassword())
                        ->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Voucher'")
                        .toLongLong();
                QFile f(snapshot);
                QVERIFY(page > 1 && f.open(QIODevice::ReadWrite));
                f.seek((page - 1) * 1024 + 100);
                f.write(QByteArray(200, '\0'));
            }
            encodeFile(snapshot, bad);
        }

        auto* restore = openWindow(new frmRestore);
        chooseCompany(restore);
        prompts.answerText(bad);
        click(restore, "File1");
        const QList<QByteArray> before = companyOnDisk();
        click(restore, "cmdRestore");
        QVERIFY(finishWork(restore));

        QCOMPARE(prompts.asked().size(), 2);  // the file, then the one box
        const MessageRequest told = prompts.lastMessage();
        QCOMPARE(told.title, QString("Restore"));
        QCOMPARE(told.icon, Icon::Exclamation);
        QVERIFY2(told.text.startsWith("The backup cannot be restored.\r") &&
                     told.text.contains(why) &&
                     told.text.endsWith("\r\rThe company database is unchanged."),
                 qPrintable(told.text));
        QVERIFY(companyOnDisk() == before);
        QCOMPARE(vehicles(dbModule::Company()), QStringList{"MH12AB1111"});
        QVERIFY(!QFileInfo::exists(RestoreTempPath()));
        QCOMPARE(keptCopies(), QStringList());
        // The window stays for another try.
        QVERIFY(restore->isVisible());
        QVERIFY(child<QPushButton>(restore, "cmdRestore")->isEnabled());
    }

    // A wrong restore is undone in the restore window: the data it replaced is a backup that
    // the file chooser offers, and restoring it brings every row back.
    void keptCopyUndoesARestore() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addSlip(1, "PB10Y1111");
        const QString wrong = home.file("wrong.bk");
        writeBackup(wrong);
        dbModule::ExecuteSQL("DELETE FROM Voucher");
        addSlip(1, "MH12X1111");
        addSlip(2, "MH12X2222");
        dbModule::ExecuteSQL("UPDATE Company SET City = 'Ludhiana'");
        const QStringList x = test::contents(dbModule::Company());

        auto restoreFrom = [&](const QString& file) {
            auto* restore = openWindow(new frmRestore);
            chooseCompany(restore);
            prompts.answerText(file);
            click(restore, "File1");
            prompts.answer(Answer::Yes);
            click(restore, "cmdRestore");
            QVERIFY(finishWork(restore));
        };
        restoreFrom(wrong);
        QCOMPARE(vehicles(dbModule::Company()), QStringList{"PB10Y1111"});
        const QString kept = ReplacedCopyPath(kNow);
        QVERIFY(prompts.lastMessage().text.endsWith("The present data is kept in\r" + kept));
        const FileRequest chooser = prompts.asked().at(prompts.asked().size() - 2).file;
        QCOMPARE(chooser.directory, QFileInfo(kept).absolutePath());
        QVERIFY(QDir::match(chooser.filter.section('(', 1).chopped(1), QFileInfo(kept).fileName()));

        clock_.advanceSecs(60);
        restoreFrom(kept);
        QCOMPARE(test::contents(dbModule::Company()), x);
        QCOMPARE(prompts.messageTexts().size(), 2);  // the two questions
    }

    // Exit while a backup or a restore is written waits for it: refused with a word why, from
    // the ribbon and from the window's close; nothing half written is left, and the database
    // is as the run leaves it.
    void exitWaitsForTheWork() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addSlip(1, "MH12AB1111");
        QList<int> exits;
        MdiMain::setExitHandler([&](int status) { exits << status; });
        MdiMain* main = MdiMain::instance();
        main->show();
        const QString wait =
            "A backup or restore is not finished yet. Wait until it is done, then exit the "
            "program.";
        auto exitRefused = [&] {
            prompts.clear();
            QTest::mouseClick(main->ACPRibbon2->button("9"), Qt::LeftButton);
            QVERIFY(!main->close());
            QCOMPARE(prompts.messageTexts(), QStringList({wait, wait}));
            QCOMPARE(exits, QList<int>());
        };

        const QList<QByteArray> before = companyOnDisk();
        QTemporaryDir media;
        main->menuItem("mnuBackup")->trigger();
        QWidget* backup = main->singleInstance("frmBackup");
        chooseCompany(backup);
        prompts.answerText(media.path());
        click(backup, "cmdBrowse");
        click(backup, "cmdCreateBackup");
        exitRefused();
        QVERIFY(finishWork(backup));
        QVERIFY(companyOnDisk() == before);
        const QString file = media.filePath("1_Sunrise Weighbridge_Backup.bk");

        addSlip(2, "MH12AB2222");
        main->menuItem("mnuRestore")->trigger();
        QWidget* restore = main->singleInstance("frmRestore");
        chooseCompany(restore);
        prompts.answerText(file);
        click(restore, "File1");
        auto* job = restore->findChild<CoderJob*>();
        int ends = 0;
        connect(job, &CoderJob::finished, this, [&] {
            // The backup was read and the restore asked; now it is written into the database.
            if (++ends > 1) return;
            QVERIFY(job->isRunning());
            exitRefused();
        });
        click(restore, "cmdRestore");
        exitRefused();  // while the backup is read
        prompts.answer(Answer::Yes);
        QVERIFY(finishWork(restore));
        QCOMPARE(ends, 2);
        QCOMPARE(vehicles(dbModule::Company()), QStringList{"MH12AB1111"});
        QCOMPARE(keptCopies(), QStringList{QFileInfo(ReplacedCopyPath(kNow)).fileName()});

        QTest::mouseClick(main->ACPRibbon2->button("9"), Qt::LeftButton);
        QCOMPARE(exits, QList<int>{0});
    }

    // The data a restore replaces cannot be kept: nothing is restored, and the box says where
    // and why.
    void restoreThatCannotKeepThePresentData_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no room") << "no room" << "Disk full";
        QTest::newRow("backup folder read-only") << "read-only" << "Permission denied";
    }
    void restoreThatCannotKeepThePresentData() {
        QFETCH(QString, obstacle);
        QFETCH(QString, cause);
        if (test::RanAsOrdinaryUser()) return;
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        const QString file = home.file("today.bk");
        writeBackup(file);
        addSlip(1, "MH12AB1111");
        const QList<QByteArray> before = companyOnDisk();
        clsHuffman coder;
        DecodeAndCheckBackup(coder, file);
        const QString kept = ReplacedCopyPath(kNow);
        QVERIFY(QDir().mkdir(BackupFolder()));
        try {
            std::optional<test::ModeFor> readOnly;
            std::optional<FileSizeLimit> full;
            if (obstacle == "read-only")
                readOnly.emplace(BackupFolder(), 0500);
            else
                full.emplace(2048);
            RestoreCompanyDatabase(RestoreTempPath(), kept, coder);
            QFAIL("restored without keeping the present data");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.description(), "The present data cannot be kept in '" + kept + "': " + cause);
        }
        QVERIFY(companyOnDisk() == before);
        QCOMPARE(vehicles(dbModule::Company()), QStringList{"MH12AB1111"});
        QCOMPARE(QDir(BackupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void restoreRefusesUntilAllowedAndConfirmed() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        const QString file = home.file("today.bk");
        writeBackup(file);
        addSlip(1, "MH12AB1111");
        const QList<QByteArray> before = companyOnDisk();
        auto* restore = openWindow(new frmRestore);
        restore->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(restore));
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(restore, "File1"));

        // No company, no file.
        click(restore, "cmdRestore");
        QCOMPARE(prompts.lastMessage().text, QString("Select Company to restore"));
        QCOMPARE(prompts.lastMessage().title, ProgramTitle());
        chooseCompany(restore);
        click(restore, "cmdRestore");
        QCOMPARE(prompts.lastMessage().text,
                 QString("Select Backup File Path and then Click Restore Button..."));
        QCOMPARE(prompts.lastMessage().title, QString("Select Path ..."));
        QCOMPARE(prompts.lastMessage().icon, Icon::Information);

        // The file chooser starts among the daily backups and offers backup files.
        prompts.answerText(file);
        click(restore, "File1");
        const FileRequest chooser = prompts.asked().last().file;
        QCOMPARE(chooser.kind, FileRequest::OpenFile);
        QCOMPARE(chooser.directory, ProgramPath("Backup"));
        QCOMPARE(chooser.filter, QString("Backup files (*.bk)"));
        // A cancelled chooser keeps the file chosen before.
        click(restore, "File1");
        QCOMPARE(text(restore, "Label1_1"), file);

        // A position other than SUPER USER, even in other letter case, may not restore.
        for (const char* position : {"CLERK", "super user"}) {
            modVoucherModify::CurrentUserPosition = position;
            click(restore, "cmdRestore");
            QCOMPARE(
                prompts.lastMessage().text,
                QString(
                    "Only a user whose position is SUPER USER may restore the company database."));
            QVERIFY(!restore->findChild<CoderJob*>()->isRunning());
        }

        // Said No to: nothing changes, and the window stays.
        modVoucherModify::CurrentUserPosition = "SUPER USER";
        prompts.answer(Answer::No);
        click(restore, "cmdRestore");
        // While the backup is read, no second run starts and the window does not close.
        QVERIFY(!child<QPushButton>(restore, "cmdRestore")->isEnabled());
        QVERIFY(!child<QPushButton>(restore, "cmdExit")->isEnabled());
        QVERIFY(!restore->close());
        QVERIFY(finishWork(restore));
        QCOMPARE(prompts.lastMessage().icon, Icon::Question);
        QVERIFY(companyOnDisk() == before);
        QVERIFY(!QFileInfo::exists(RestoreTempPath()));
        QCOMPARE(keptCopies(), QStringList());
        QVERIFY(restore->isVisible());
        click(restore, "cmdExit");
        QTRY_VERIFY(QApplication::topLevelWidgets().indexOf(restore) < 0);
    }

    // Another program deleted the logged-in account, gave it another position or gave its
    // number to a new account, after the restore window opened, or while its question is on
    // screen: one box, and the company database stays as it is.
    void restoreRefusedToAnAccountChangedMeanwhile_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("duringQuestion");
        const QString deleted = "DELETE FROM Users WHERE UserID = 1";
        const QString moved = "UPDATE Users SET UserPosition = 'Clerk' WHERE UserID = 1";
        QTest::newRow("deleted") << deleted << false;
        QTest::newRow("moved") << moved << false;
        QTest::newRow("deleted during the question") << deleted << true;
        QTest::newRow("moved during the question") << moved << true;
        // A new super user given the number of the one logged in.
        QTest::newRow("number given to a new account")
            << "DELETE FROM Users WHERE UserID = 1; INSERT INTO Users VALUES (1, 'CHIEF', "
               "'CHIEF', 'SUPER USER', 'another hash')"
            << false;
    }
    void restoreRefusedToAnAccountChangedMeanwhile() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, duringQuestion);
        // Another desk's change, made when the restore asks its question.
        struct Prompter : test::ScriptedPrompter {
            std::function<void()> onQuestion;
            Answer message(const MessageRequest& r) override {
                if (r.icon == Icon::Question && onQuestion) std::exchange(onQuestion, {})();
                return ScriptedPrompter::message(r);
            }
        };
        test::TestHome home;
        Prompter prompts;
        dbModule::OpenCompanyDatabase();
        const QString file = home.file("today.bk");
        writeBackup(file);
        addSlip(1, "MH12AB1111");
        auto* restore = openWindow(new frmRestore);
        chooseCompany(restore);
        prompts.answerText(file);
        click(restore, "File1");
        // The company data as the other desk leaves it, whenever its change comes.
        QStringList before;
        const auto otherDesk = [&] {
            Database::open(CompanyFilePath(), DatabasePassword())->executeScript(meanwhile + ";");
            before = test::contents(dbModule::Company());
        };
        if (duringQuestion)
            prompts.onQuestion = otherDesk;
        else
            otherDesk();
        prompts.answer(Answer::Yes);
        click(restore, "cmdRestore");
        QVERIFY(finishWork(restore));
        QVERIFY(!prompts.onQuestion);
        QCOMPARE(prompts.lastMessage().text,
                 QString("Your account was changed by another user: log in again."));
        QCOMPARE(prompts.lastMessage().icon, Icon::Exclamation);
        QCOMPARE(test::contents(dbModule::Company()), before);
        QVERIFY(!QFileInfo::exists(RestoreTempPath()));
        QCOMPARE(keptCopies(), QStringList());
        QVERIFY(restore->isVisible());
    }

    void dailyBackupRestores() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addSlip(1, "MH12AB1111");
        clsHuffman coder;
        ReportAutoBackup(TakeAutoBackup(
            *Database::openReadOnly(CompanyFilePath(), DatabasePassword()), coder, kNow.date()));
        dbModule::Company().execute("DELETE FROM Voucher");

        auto* restore = openWindow(new frmRestore);
        chooseCompany(restore);
        prompts.answerText(AutoBackupFile(kNow.date()));
        click(restore, "File1");
        prompts.answer(Answer::Yes);
        click(restore, "cmdRestore");
        QVERIFY(finishWork(restore));
        QCOMPARE(vehicles(dbModule::Company()), QStringList{"MH12AB1111"});
        QCOMPARE(prompts.messageTexts().size(), 1);
    }

    void backupWindow() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        QTemporaryDir media;
        auto* backup = openWindow(new frmBackup);

        // No folder: a notice and no file.
        click(backup, "cmdCreateBackup");
        QCOMPARE(prompts.lastMessage().text,
                 QString("Select Backup File Path and then Click Create Backup Button..."));
        QCOMPARE(prompts.lastMessage().title, QString("Select Backup Path ..."));
        QVERIFY(!backup->findChild<CoderJob*>()->isRunning());
        // The folder picker; cancelling it empties the path.
        prompts.answerText(media.path());
        click(backup, "cmdBrowse");
        QCOMPARE(prompts.asked().last().file.kind, FileRequest::Folder);
        QCOMPARE(prompts.asked().last().file.title, QString("Please select a folder"));
        click(backup, "cmdBrowse");
        QCOMPARE(text(backup, "txtPath"), QString());

        // No company chosen: "__Backup.bk". The bar follows the coder to 100, and while it
        // works a second click or Exit does nothing.
        prompts.answerText(media.path());
        click(backup, "cmdBrowse");
        QList<int> values;
        QStringList status;
        connect(backup->findChild<CoderJob*>(), &CoderJob::Progress, this, [&] {
            values << child<QProgressBar>(backup, "ProgressBar1")->value();
            status << text(backup, "Label3");
        });
        QPointer<QWidget> alive(backup);
        click(backup, "cmdCreateBackup");
        QVERIFY(child<QProgressBar>(backup, "ProgressBar1")->isVisible());
        QVERIFY(!child<QPushButton>(backup, "cmdCreateBackup")->isEnabled());
        QVERIFY(!child<QPushButton>(backup, "Command1")->isEnabled());
        QVERIFY(!backup->close());
        QVERIFY(finishWork(backup));
        QTRY_VERIFY(!alive);
        QCOMPARE(values.last(), 100);
        QCOMPARE(status.last(), QString("Saving Compressed File ..."));
        QCOMPARE(status.first(), QString("Compressing Database"));
        QCOMPARE(QDir(media.path()).entryList(QDir::Files), QStringList{"__Backup.bk"});
        // Said once, where it went.
        QCOMPARE(prompts.messageTexts().mid(1),
                 QStringList{"The backup was written to\r" + media.filePath("__Backup.bk")});
        QCOMPARE(prompts.lastMessage().title, QString("Backup"));
        QCOMPARE(prompts.lastMessage().icon, Icon::Information);

        // A company name with separators and ".." still writes into the chosen folder.
        dbModule::Company().execute("UPDATE Company SET CompanyName = '../../x/..\\y:z'");
        const QString named = QDir(media.path()).filePath("1_.._.._x_.._y_z_Backup.bk");
        backup = openWindow(new frmBackup);
        chooseCompany(backup);
        prompts.answerText(media.path());
        click(backup, "cmdBrowse");
        click(backup, "cmdCreateBackup");
        QVERIFY(finishWork(backup));
        QCOMPARE(QDir(media.path()).entryList(QDir::Files),
                 QStringList({"1_.._.._x_.._y_z_Backup.bk", "__Backup.bk"}));

        // A second backup of the same name asks first; No keeps the first, Yes replaces it.
        addSlip(1, "MH12AB1111");
        const QByteArray first = bytesOf(named);
        prompts.clear();
        backup = openWindow(new frmBackup);
        alive = backup;
        chooseCompany(backup);
        prompts.answerText(media.path());
        click(backup, "cmdBrowse");
        prompts.answer(Answer::No);
        click(backup, "cmdCreateBackup");
        const MessageRequest asked = prompts.lastMessage();
        QCOMPARE(asked.text, "The folder already holds the backup\r" + named + "\rwritten on " +
                                 QFileInfo(named).lastModified().toString("dd-MM-yyyy hh:mm") +
                                 ".\r\rReplace it with a backup of the company database as it "
                                 "is now?");
        QCOMPARE(asked.title, QString("Backup"));
        QCOMPARE(asked.icon, Icon::Question);
        QCOMPARE(asked.buttons, Buttons::YesNo);
        QCOMPARE(asked.defaultAnswer, Answer::No);
        QVERIFY(!backup->findChild<CoderJob*>()->isRunning());
        QVERIFY(backup->isVisible());
        QCOMPARE(bytesOf(named), first);
        prompts.answer(Answer::Yes);
        click(backup, "cmdCreateBackup");
        QVERIFY(finishWork(backup));
        QTRY_VERIFY(!alive);
        QCOMPARE(prompts.messageTexts().size(), 3);  // asked twice, told once
        QCOMPARE(prompts.lastMessage().text, "The backup was written to\r" + named);
        clsHuffman coder;
        coder.DecodeFileTo(named, home.file("check.mdb"));
        QCOMPARE(vehicles(*Database::open(home.file("check.mdb"), DatabasePassword())),
                 QStringList{"MH12AB1111"});

        // No database to copy: the error box, the window stays, the older file stays.
        const QByteArray older = bytesOf(named);
        dbModule::CompanyDb.reset();
        QVERIFY(QFile::rename(CompanyFilePath(), home.file("away.mdb")));
        backup = openWindow(new frmBackup);
        chooseCompany(backup);  // the chooser cannot read it either
        QVERIFY(prompts.lastMessage().text.startsWith("Error No. : 3024\rCould not find file"));
        prompts.answerText(media.path());
        click(backup, "cmdBrowse");
        prompts.answer(Answer::Yes);  // to replace the older file
        click(backup, "cmdCreateBackup");
        QVERIFY(finishWork(backup));
        QVERIFY(prompts.lastMessage().text.startsWith("Error No. : 3024\rCould not find file"));
        QVERIFY(backup->isVisible());
        QCOMPARE(bytesOf(named), older);
        QCOMPARE(QDir(media.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A company database the restore could not write is named before the backup is read and
    // the restore asked, and nothing changes.
    void restoreOverAReadOnlyDatabaseSaysSoFirst_data() {
        QTest::addColumn<QString>("readOnly");
        QTest::addColumn<QString>("writingTo");
        // clang-format off
        QTest::newRow("file") << "file" << "it";
        QTest::newRow("folder") << "folder" << "its folder %1";
        // clang-format on
    }
    void restoreOverAReadOnlyDatabaseSaysSoFirst() {
        QFETCH(QString, readOnly);
        QFETCH(QString, writingTo);
        if (test::RanAsOrdinaryUser()) return;
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        QTemporaryDir media;
        const QString file = media.filePath("today.bk");
        writeBackup(file);
        addSlip(1, "MH12AB1111");
        dbModule::CompanyDb.reset();
        const QList<QByteArray> before = companyOnDisk();
        test::ModeFor mode(readOnly == "file" ? CompanyFilePath() : home.path(),
                           readOnly == "file" ? 0400 : 0500);

        auto* restore = openWindow(new frmRestore);
        chooseCompany(restore);
        prompts.answerText(file);
        click(restore, "File1");
        prompts.clear();
        click(restore, "cmdRestore");

        QCOMPARE(prompts.messageTexts(),
                 QStringList{"The company database " + CompanyFilePath() +
                             " is read-only: a restore cannot write it. Ask your administrator "
                             "to allow writing to " +
                             writingTo.arg(home.path()) + ", then restore again."});
        QCOMPARE(prompts.lastMessage().title, QString("Restore"));
        QCOMPARE(prompts.lastMessage().icon, Icon::Exclamation);
        QVERIFY(!restore->findChild<CoderJob*>()->isRunning());
        QVERIFY(companyOnDisk() == before);
        QVERIFY(!QFileInfo::exists(RestoreTempPath()));
    }

    // Two desks on one company database. Desk 1 restores while desk 2 (this program) saves:
    // the save waits for the restore and lands in the restored data. Desk 2 is told once, at
    // its next write, which is not made, and its windows show the restored data.
    void anotherDeskAroundARestore() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addSlip(1, "MH12AB1111");
        const QString file = home.file("today.bk");
        writeBackup(file);
        addSlip(2, "MH12AB2222");
        MdiMain* main = MdiMain::instance();
        main->show();

        // Desk 1's restore, at the moment it keeps the present data.
        clsHuffman coder;
        DecodeAndCheckBackup(coder, file);
        struct Save {
            std::mutex lock;
            std::condition_variable changed;
            bool waits = false, done = false;
        } save;
        sqlite3_busy_handler(
            dbModule::Company().handle(),
            [](void* p, int) {
                auto* s = static_cast<Save*>(p);
                {
                    const std::lock_guard<std::mutex> hold(s->lock);
                    s->waits = true;
                }
                s->changed.notify_all();
                sqlite3_sleep(1);
                return 1;
            },
            &save);
        std::thread saver;
        bool started = false;
        QString saveError;
        connect(
            &coder, &clsHuffman::Progress, &coder,
            [&](int&) {
                if (std::exchange(started, true)) return;
                saver = std::thread([&] {
                    try {
                        addSlip(3, "MH12AB3333");
                    } catch (const RuntimeError& e) {
                        saveError = e.description();
                    }
                    const std::lock_guard<std::mutex> hold(save.lock);
                    save.done = true;
                    save.changed.notify_all();
                });
                // The save is made, or waits for the restore.
                std::unique_lock<std::mutex> hold(save.lock);
                save.changed.wait(hold, [&] { return save.waits || save.done; });
            },
            Qt::DirectConnection);
        const QString kept = ReplacedCopyPath(kNow);
        RestoreCompanyDatabase(RestoreTempPath(), kept, coder);
        QVERIFY(started);
        saver.join();
        QCOMPARE(saveError, QString());
        sqlite3_busy_timeout(dbModule::Company().handle(), 60000);

        // The save is in the restored data; the kept copy holds the data replaced.
        QCOMPARE(vehicles(dbModule::Company()), QStringList({"MH12AB1111", "MH12AB3333"}));
        coder.DecodeFileTo(kept, home.file("kept.mdb"));
        QCOMPARE(vehicles(*Database::open(home.file("kept.mdb"), DatabasePassword())),
                 QStringList({"MH12AB1111", "MH12AB2222"}));

        // A window opened now, and its write: one box, nothing written, and the windows that
        // showed company data close.
        QTest::mouseClick(main->ACPRibbon2->button("5"), Qt::LeftButton);
        QWidget* company = main->singleInstance("frmCompany");
        QVERIFY(company);
        const QStringList before = test::contents(dbModule::Company());
        child<QLineEdit>(company, "txtCity")->setText("Amritsar");
        prompts.clear();
        click(company, "cmdUpdate");
        QCOMPARE(prompts.messageTexts(),
                 QStringList{"The company data was replaced by a restore from a backup on "
                             "another desk. Nothing was saved here. The windows now show the "
                             "restored data: check it, and do the work again if it is still "
                             "needed."});
        QCOMPARE(prompts.lastMessage().title, QString("Company Data Restored"));
        QCOMPARE(prompts.lastMessage().icon, Icon::Information);
        QCOMPARE(test::contents(dbModule::Company()), before);
        QTRY_VERIFY(!main->singleInstance("frmCompany"));

        // Told once: the next write is made.
        addSlip(4, "MH12AB4444");
        QCOMPARE(vehicles(dbModule::Company()),
                 QStringList({"MH12AB1111", "MH12AB3333", "MH12AB4444"}));
        QCOMPARE(prompts.messageTexts().size(), 1);
    }

    // A backup cut off by the program's end leaves its unfinished file: the next backup into
    // that folder, and the restore window's file list, remove it. Files of other programs, and
    // one still being written, stay.
    void unfinishedBackupsGo() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        writeBackup(home.file("whole.bk"));
        const QByteArray whole = bytesOf(home.file("whole.bk"));
        auto put = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        QTemporaryDir media;
        const QString name = "1_Sunrise Weighbridge_Backup.bk";
        put(media.filePath(name + ".Xy12Ab"), whole.left(whole.size() / 2));
        put(media.filePath("__Backup.bk.q9W8e7"), whole.left(2));
        put(media.filePath("notes.bk.abcdef"), "Weighbridge notes, not a backup.\n");
        put(media.filePath("photo.jpg.Xy12Ab"), whole.left(100));
        const QString written = media.filePath(name + ".Live01");
        put(written, whole.left(100));
        QFile writer(written);
        QVERIFY(writer.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(writer.handle(), LOCK_EX), 0);

        auto* backup = openWindow(new frmBackup);
        chooseCompany(backup);
        prompts.answerText(media.path());
        click(backup, "cmdBrowse");
        click(backup, "cmdCreateBackup");
        QVERIFY(finishWork(backup));
        QCOMPARE(QDir(media.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({name, name + ".Live01", "notes.bk.abcdef", "photo.jpg.Xy12Ab"}));
        QCOMPARE(bytesOf(media.filePath(name)), whole);

        // The restore window's file list.
        QVERIFY(QDir().mkdir(BackupFolder()));
        put(QDir(BackupFolder()).filePath("Bookwell12_replaced_2024-03-01_17-30-00.bk.AAAAAA"),
            whole.left(4));
        put(QDir(BackupFolder()).filePath("notes.bk.abcdef"), "Notes");
        auto* restore = openWindow(new frmRestore);
        click(restore, "File1");
        QCOMPARE(QDir(BackupFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"notes.bk.abcdef"});
        // And the folder of the file chosen there.
        writer.close();
        prompts.answerText(media.filePath(name));
        click(restore, "File1");
        QCOMPARE(QDir(media.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({name, "notes.bk.abcdef", "photo.jpg.Xy12Ab"}));
    }

    // A restored database must hold a SUPER USER the login finds by name and whose password it
    // can check; any one of several will do. Each row changes the delivered users (ADMIN,
    // number 1, SUPER USER) before the check.
    void superUserWhoCanLogIn_data() {
        QTest::addColumn<QString>("users");
        QTest::addColumn<bool>("restorable");
        const QString user =
            "INSERT INTO Users VALUES (%1, '%2', '%2', '%3', '" + HashPassword("pw") + "');";
        const QString noBreak = QString("ADMIN") + QChar(0xa0);
        // clang-format off
        QTest::newRow("as delivered") << "" << true;
        QTest::newRow("a password in plain text") << "UPDATE Users SET Password = 'admin';" << false;
        QTest::newRow("a hash cut short") << "UPDATE Users SET Password = substr(Password, 1, 40);" << false;
        QTest::newRow("a name of blanks") << "UPDATE Users SET UserName = '  ';" << false;
        QTest::newRow("shadowed in another case by a lower number")
            << "UPDATE Users SET UserID = 5;" + user.arg(2).arg("Admin ", "CLERK") << false;
        QTest::newRow("shadowed by a no-break space")
            << "UPDATE Users SET UserID = 5;" + user.arg(2).arg(noBreak, "CLERK") << false;
        QTest::newRow("a user of its name with a higher number") << user.arg(7).arg(" admin", "CLERK") << true;
        QTest::newRow("another SUPER USER who can log in")
            << "UPDATE Users SET Password = NULL;" + user.arg(2).arg("boss", "SUPER USER") << true;
        QTest::newRow("another who only looks like one")
            << "UPDATE Users SET Password = NULL;" + user.arg(2).arg("boss", "Super User") << false;
        // clang-format on
    }
    void superUserWhoCanLogIn() {
        QFETCH(QString, users);
        QFETCH(bool, restorable);
        test::TestHome home;
        const QString file = home.file("Bookwell12.mdb");
        if (!users.isEmpty()) Database::open(file, DatabasePassword())->executeScript(users);
        bool passed = true;
        QString why;
        try {
            CheckCompanyDatabase(file);
        } catch (const RuntimeError& e) {
            passed = false;
            why = e.description();
        }
        QVERIFY2(passed == restorable, qPrintable(why));
        if (!restorable)
            QVERIFY2(why.startsWith("No user of the position SUPER USER"), qPrintable(why));
    }

    void fileNames_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // clang-format off
        QTest::newRow("plain") << "1" << "Sunrise Weighbridge" << "1_Sunrise Weighbridge_Backup.bk";
        QTest::newRow("none chosen") << "" << "" << "__Backup.bk";
        QTest::newRow("separators") << "1" << "a/b\\c" << "1_a_b_c_Backup.bk";
        QTest::newRow("parent folder") << "1" << ".." << "1_.._Backup.bk";
        QTest::newRow("refused characters") << "1" << "A:B*C?D\"E<F>G|H\tI" << "1_A_B_C_D_E_F_G_H_I_Backup.bk";
        QTest::newRow("long name") << "1" << QString(300, QChar(0x00e9)) << "1_" + QString(94, QChar(0x00e9)) + "_Backup.bk";
        // clang-format on
    }
    void fileNames() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(BackupFileName("/media/usb", id, name), "/media/usb/" + file);
        QCOMPARE(BackupFileName("/", id, name), "/" + file);
    }
};

QTEST_MAIN(tst_BackupRestore)
#include "tst_backuprestore.moc"
