/*
 * Checks the splash form and the start-up behind it: where its picture comes from, the two-second
 * handover to the login, an event loop that keeps running while the login waits on a locked
 * database, and how an unusable, read-only or refused company database ends or limits the start.
 * Each test sets up its own home with test::TestHome, records dialogs with test::ScriptedPrompter
 * and catches the program's exit through MdiMain::setExitHandler. Start-up tests call Main through
 * started() and then call Timer1_Timer directly instead of waiting two seconds. initTestCase
 * points the temporary folder at this test's own folder, so pictureSources can check that the
 * splash leaves no file behind.
 */
#include "core/clock.h"
#include "core/database.h"
#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/programstart.h"
#include "core/settings.h"
#include "shell/autobackup.h"
#include "shell/frmlogin.h"
#include "shell/frmsplash.h"
#include "shell/mdimain.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace tolvane;

namespace {
// Encodes a 40x30 image of one flat colour in memory. The tests use it as a stored Develop blob or
// as the bytes of 2.jpg, so the centre pixel stands for the whole picture.
QByteArray pictureBytes(QColor c, const char* format = "PNG") {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}
// A failed open records a test failure and returns from this helper only, so the calling test goes
// on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Samples only the middle pixel. That is enough because every picture the tests supply is one
// uniform colour.
QColor centreOf(const QLabel* l) {
    const QImage img = l->pixmap().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}
// A missing or unreadable file gives an empty array. For those rows the before-and-after
// comparison is therefore between two empty arrays.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program started as Main starts it; its splash.
frmSplash* started() {
    // Runs the real start-up. The splash is then found among the visible top-level widgets, and
    // nullptr is returned if there is none, which each caller checks with QVERIFY.
    Main();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<frmSplash*>(w); splash && splash->isVisible())
            return splash;
    return nullptr;
}

// Counts the events of one type a watched object receives.
class EventCounter : public QObject {
public:
    // The filter is on from construction. Qt removes it when the counter is destroyed, so a
    // stack-held counter stops counting at the end of its scope.
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    // Returns false so every event still reaches the watched object. Counting never changes what
    // the widget does.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};
}  // namespace

class tst_Splash : public QObject {
    Q_OBJECT
    // A temporary folder of this test's own, so that other programs' files do not count.
    QTemporaryDir temp_;

private slots:
    // Runs before every other test, so each later QDir::temp() call lists only this folder. The
    // QCOMPARE confirms that Qt took TMPDIR up.
    void initTestCase() {
        QVERIFY(temp_.isValid());
        qputenv("TMPDIR", QFile::encodeName(temp_.path()));
        QCOMPARE(QDir::tempPath(), temp_.path());
    }

    // Each row gives the state of Package.mdb, the state of 2.jpg, the picture expected and
    // whether one error box appears. "stored Null, file not tried" has a red 2.jpg yet shows the
    // built-in picture, so a Develop row, even a Null one, ends the search before the file. "first
    // of two rows" stores blue then green and expects blue. Stored junk falls back silently, while
    // a junk file or a damaged package shows a box.
    void pictureSources_data() {
        QTest::addColumn<QString>("package");   // none, empty, null, two, junkrow, damaged
        QTest::addColumn<QString>("jpg");       // none, red, junk
        QTest::addColumn<QString>("shows");     // builtin, red, blue
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("nothing") << "none" << "none" << "builtin" << false;
        QTest::newRow("no package, file") << "none" << "red" << "red" << false;
        QTest::newRow("empty table, file") << "empty" << "red" << "red" << false;
        QTest::newRow("stored Null, file not tried") << "null" << "red" << "builtin" << false;
        QTest::newRow("first of two rows") << "two" << "red" << "blue" << false;
        QTest::newRow("stored bytes no picture") << "junkrow" << "red" << "builtin" << false;
        QTest::newRow("file no picture") << "empty" << "junk" << "builtin" << true;
        QTest::newRow("damaged package") << "damaged" << "red" << "builtin" << true;
    }
    void pictureSources() {
        QFETCH(QString, package);
        QFETCH(QString, jpg);
        QFETCH(QString, shows);
        QFETCH(bool, errorBox);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        const QString pkg = home.file("Package.mdb");
        // "empty" leaves TestHome's Package.mdb untouched. The rows treat that file as having no
        // Develop row.
        if (package == "none") {
            QFile::remove(pkg);
        } else if (package == "damaged") {
            QFile::remove(pkg);
            // 4096 bytes of 'x': a file that is present but is not a database.
            writeFile(pkg, QByteArray(4096, 'x'));
        } else if (package != "empty") {
            auto db = Database::open(pkg);
            if (package == "null") db->addRow("Develop", {{"SplashPicture", QVariant()}});
            if (package == "junkrow") db->addRow("Develop", {{"SplashPicture", QByteArray("not a picture")}});
            if (package == "two") {
                db->addRow("Develop", {{"SplashPicture", pictureBytes(Qt::blue)}});
                db->addRow("Develop", {{"SplashPicture", pictureBytes(Qt::green)}});
            }
        }
        // Saved as JPEG, which is lossy, so the red row at 266 checks ranges rather than an exact
        // colour.
        if (jpg == "red") writeFile(home.file("2.jpg"), pictureBytes(Qt::red, "JPG"));
        if (jpg == "junk") writeFile(home.file("2.jpg"), "garbage");
        // Snapshot taken before the splash is built. The comparison at 272 shows that loading a
        // picture left no temporary file.
        const QStringList tempBefore = QDir::temp().entryList(QDir::Files);

        frmSplash splash;
        const QColor c = centreOf(splash.picture);
        if (shows == "builtin") {
            // Pixel-exact comparison, because the built-in picture is not lossy.
            QCOMPARE(splash.picture->pixmap().toImage(), frmSplash::BuiltInPicture().toImage());
        } else if (shows == "red") {
            QVERIFY(c.red() > 200 && c.green() < 60);
        } else {
            // The blue blob is PNG, which is lossless, so an exact colour match is possible.
            QCOMPARE(c, QColor(Qt::blue));
        }
        // An error box counts as exactly one prompt whose text begins with the "Error No. : "
        // form.
        QCOMPARE(prompts.asked().size(), errorBox ? 1 : 0);
        if (errorBox) QVERIFY(prompts.lastMessage().text.startsWith("Error No. : "));
        QCOMPARE(QDir::temp().entryList(QDir::Files), tempBefore);
    }

    // The timer is 2000 ms, and the click at the start must not shorten it. At 1500 ms no login
    // exists yet. Within the next 2000 ms the login appears, the splash deletes itself (the
    // QPointer turns null) and the exit handler is never called.
    void handsOverOnceAfterTwoSeconds() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        int exits = 0;
        MdiMain::setExitHandler([&] { ++exits; });
        QPointer<frmSplash> splash = new frmSplash;
        splash->show();
        QCOMPARE(splash->Timer1->interval(), 2000);
        QVERIFY(splash->Timer1->isActive());
        QTest::mouseClick(splash, Qt::LeftButton);
        QTest::qWait(1500);
        QVERIFY(!frmLogin::instance());
        QTRY_VERIFY_WITH_TIMEOUT(frmLogin::instance() != nullptr, 2000);
        QTRY_VERIFY(splash.isNull());
        QVERIFY(frmLogin::instance()->isVisible());
        QCOMPARE(exits, 0);
        // Deleted so that the next test starts with frmLogin::instance() null.
        delete frmLogin::instance();
    }

    // While the login loads behind it (here kept waiting by another program that holds the
    // company database locked), the splash repaints and timers run; the login shows once,
    // after its backup, and the splash then goes.
    void slowBackupKeepsTheSplashAlive() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        int exits = 0;
        MdiMain::setExitHandler([&] { ++exits; });
        // Opens the company file with the program's password and holds it under exclusive locking
        // mode, so the login's own open has to wait until holder.reset() at 328.
        auto holder = Database::open(home.file("Bookwell12.mdb"), DatabasePassword());
        holder->executeScript("PRAGMA locking_mode = EXCLUSIVE; BEGIN IMMEDIATE; COMMIT;");

        // Timer1_Timer is called directly below, so the handover starts without the two-second
        // wait.
        QPointer<frmSplash> splash = started();
        QVERIFY(splash);
        // The ticker fires every 5 ms and asks for a repaint. Reaching 20 ticks and 20 paints
        // while the login is blocked shows that the event loop was not frozen by the waiting open.
        EventCounter paints(splash, QEvent::Paint);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            ++ticks;
            if (splash) splash->update();
        });
        ticker.start(5);
        splash->Timer1_Timer();
        // The login already exists right after the handover but must stay hidden until its backup
        // is done.
        frmLogin* login = frmLogin::instance();
        QVERIFY(login);
        EventCounter shows(login, QEvent::Show);
        QList<int> splashProgress;
        // Collects the backup progress shown on the splash. It must stay empty while the database
        // is locked and end at 100.
        connect(splash->backupProgress, &QProgressBar::valueChanged, this,
                [&](int p) { splashProgress << p; });

        QTRY_VERIFY(ticks >= 20 && paints.count >= 20);
        QVERIFY(!login->isVisible());
        QVERIFY(splash && splash->isVisible());
        QVERIFY(splashProgress.isEmpty());

        holder.reset();  // the other program lets go
        QTRY_VERIFY(login->isVisible());
        QTRY_VERIFY(splash.isNull());
        // A count of exactly one Show event shows the login was not shown early and then again.
        QCOMPARE(shows.count, 1);
        QVERIFY(!splashProgress.isEmpty());
        QCOMPARE(splashProgress.last(), 100);
        QVERIFY(QFileInfo::exists(AutoBackupFile(tolvane::clock().now().date())));
        QVERIFY(prompts.asked().isEmpty());
        QCOMPARE(exits, 0);
        delete login;
    }

    // A company database that cannot be used ends the start-up with one box naming the file
    // and the cause, the file left exactly as it was; a read-only one is said so, once.
    void startupWithAnUnusableDatabase_data() {
        // ErrorBoxText builds the numbered error-box text. %1 is replaced with the file and %2
        // with the home folder at 398. The read-only row is a plain notice with no error number.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("box");  // %1: the file
        QTest::newRow("missing")
            << "missing"
            << ErrorBoxText(3024,
                            "Could not find file '%1'. The program cannot start without its "
                            "company database.",
                            ErrorBoxForm::First);
        QTest::newRow("unreadable")
            << "unreadable"
            << ErrorBoxText(3051,
                            "The file 'Bookwell12.mdb' in the folder '%2' cannot be opened: "
                            "Permission denied. The program cannot start without its company "
                            "database.",
                            ErrorBoxForm::First);
        QTest::newRow("cut in half")
            << "cut"
            << ErrorBoxText(11,
                            "The file '%1' is damaged: database disk image is malformed. The "
                            "program cannot start without its company database.",
                            ErrorBoxForm::First);
        QTest::newRow("wrong key")
            << "key"
            << ErrorBoxText(3031,
                            "Not a valid password. The database password does not open '%1' "
                            "(or the file is not a database). The program cannot start "
                            "without its company database.",
                            ErrorBoxForm::First);
        QTest::newRow("read-only")
            << "read-only"
            << "The company database %1 is read-only: no slip or setting can be saved. Ask your "
               "administrator to allow writing to it, then start the program again.";
    }
    void startupWithAnUnusableDatabase() {
        QFETCH(QString, damage);
        QFETCH(QString, box);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        QList<int> exits;
        MdiMain::setExitHandler([&](int status) { exits << status; });
        const QString file = home.file("Bookwell12.mdb");
        // Saved so that it can be restored once the start has ended, since the "key" row
        // overwrites it.
        const QByteArray key = qgetenv("TOLVANE_DB_PASSWORD");
        if (damage == "missing") QFile::remove(file);
        // No permission bits at all, so the file can be neither read nor written.
        if (damage == "unreadable") QFile::setPermissions(file, {});
        if (damage == "read-only") QFile::setPermissions(file, QFile::ReadOwner);
        // Halving the file's length makes the database image malformed.
        if (damage == "cut") QFile::resize(file, QFileInfo(file).size() / 2);
        if (damage == "key") qputenv("TOLVANE_DB_PASSWORD", "not the key");
        const QByteArray before = bytesOf(file);

        QPointer<frmSplash> splash = started();
        QVERIFY(splash);
        splash->Timer1_Timer();
        QTRY_VERIFY(splash.isNull());
        // Restored before the QCOMPAREs, because a failing QCOMPARE returns at once and would
        // leave the wrong key for later tests.
        qputenv("TOLVANE_DB_PASSWORD", key);
        QCOMPARE(prompts.messageTexts(),
                 QStringList{QString(box).replace("%1", file).replace("%2", home.path())});
        QCOMPARE(bytesOf(file), before);
        // A read-only database still starts: an exclamation notice, a visible login, the day's
        // backup and no exit. Every other row shows a box with no icon, creates no login and no
        // Backup folder, and exits with kStartFailed.
        if (damage == "read-only") {
            QCOMPARE(prompts.lastMessage().icon, Icon::Exclamation);
            QVERIFY(frmLogin::instance() && frmLogin::instance()->isVisible());
            QVERIFY(QFileInfo::exists(AutoBackupFile(tolvane::clock().now().date())));
            QCOMPARE(exits, QList<int>());
            delete frmLogin::instance();
        } else {
            // Said to whoever started the program, too.
            QCOMPARE(prompts.lastMessage().icon, Icon::None);
            QVERIFY(!frmLogin::instance());
            QVERIFY(!QFileInfo::exists(home.file("Backup")));
            QCOMPARE(exits, QList<int>{kStartFailed});
        }
        // Nothing is left beside a file that was only read or refused.
        QVERIFY(!QFileInfo::exists(file + "-wal"));
        QVERIFY(!QFileInfo::exists(file + "-shm"));
    }

    // Started by an ordinary user (root ignores the bits) on a company database that may not be
    // written, or not read: one notice, or one box and the end of the program; the files are as
    // they were, with nothing beside them; writable again, the next start is normal.
    void startupAsAnOrdinaryUser_data() {
        // Modes are octal permission bits applied to the company file and to the home folder.
        QTest::addColumn<unsigned>("fileMode");
        QTest::addColumn<unsigned>("folderMode");
        QTest::addColumn<QString>("box");  // %1: the file, %2: the folder; empty for none
        // %3 is filled in per row. With a read-only folder the row reads "...allow writing to its
        // folder <home>, then start..." and has noBackup appended. %2 stays in place until 472.
        const QString notice =
            "The company database %1 is read-only: no slip or setting can be saved. Ask your "
            "administrator to allow writing to %3, then start the program again.";
        // Appended only where the folder is 0500, because then the Backup folder cannot be
        // created.
        const QString noBackup =
            "\r\rThe day's backup was not taken: Path/File access error: cannot create the "
            "folder '%2/Backup': Permission denied";
        QTest::newRow("writable") << 0600u << 0700u << QString();
        QTest::newRow("file read-only") << 0444u << 0700u << QString(notice).replace("%3", "it");
        QTest::newRow("folder read-only")
            << 0600u << 0500u << QString(notice).replace("%3", "its folder %2") + noBackup;
        QTest::newRow("both read-only")
            << 0444u << 0500u << QString(notice).replace("%3", "it and to its folder %2") + noBackup;
        // 0200 allows writing but not reading, so the file is refused. The 0600 folder in the next
        // row lacks the search bit, so the file cannot even be reached.
        QTest::newRow("file unreadable")
            << 0200u << 0700u
            << ErrorBoxText(3051,
                            "The file 'Bookwell12.mdb' in the folder '%2' cannot be opened: "
                            "Permission denied. The program cannot start without its company "
                            "database.",
                            ErrorBoxForm::First);
        QTest::newRow("folder not searchable")
            << 0600u << 0600u
            << ErrorBoxText(3051,
                            "The folder '%2' cannot be searched for the file 'Bookwell12.mdb': "
                            "Permission denied. The program cannot start without its company "
                            "database.",
                            ErrorBoxForm::First);
    }
    void startupAsAnOrdinaryUser() {
        QFETCH(unsigned, fileMode);
        QFETCH(unsigned, folderMode);
        QFETCH(QString, box);
        if (test::RanAsOrdinaryUser()) return;
        test::TestHome home;
        QList<int> exits;
        MdiMain::setExitHandler([&](int status) { exits << status; });
        const QStringList databases{"Bookwell12.mdb", "Companies12.mdb", "Package.mdb"};
        // Bytes of all three databases, compared after the start to show that none was written.
        QList<QByteArray> before;
        for (const QString& name : databases) before << bytesOf(home.file(name));
        // Only rows whose box is a numbered error box end the program.
        const bool refused = box.startsWith("Error No. : ");
        {
            // Scoped so that the prompts, file mode and folder mode end before the checks below,
            // which read the files and start the program again.
            test::ScriptedPrompter prompts;
            test::ModeFor file(home.file("Bookwell12.mdb"), fileMode);
            test::ModeFor folder(home.path(), folderMode);
            QPointer<frmSplash> splash = started();
            QVERIFY(splash);
            splash->Timer1_Timer();
            QTRY_VERIFY(splash.isNull());
            const QString expected =
                QString(box).replace("%1", home.file("Bookwell12.mdb")).replace("%2", home.path());
            QCOMPARE(prompts.messageTexts(), box.isEmpty() ? QStringList() : QStringList{expected});
            QCOMPARE(exits, refused ? QList<int>{kStartFailed} : QList<int>());
            QCOMPARE(frmLogin::instance() != nullptr, !refused);
            if (frmLogin::instance()) QVERIFY(frmLogin::instance()->isVisible());
            delete frmLogin::instance();
            // Released so that the program no longer has the database open when its bytes and the
            // folder's entries are checked.
            dbModule::CompanyDb.reset();
        }
        // Each database as it was; beside a file only read or refused, nothing at all.
        for (int i = 0; i < databases.size(); ++i)
            QVERIFY2(bytesOf(home.file(databases[i])) == before[i], qPrintable(databases[i]));
        // The default entryList sorts by name, and "Backup" sorts before "Bookwell12.mdb", so
        // prepending keeps the expected order. Any WAL, shared-memory or other extra file would
        // make the lists differ.
        QStringList expected = databases;
        if (!box.contains("backup was not taken") && !refused) expected.prepend("Backup");
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 expected);

        // Writable again: no box, and a save goes in.
        test::ScriptedPrompter prompts;
        // The second start runs with normal modes: no prompt, a visible login, a writable company
        // database, and an UPDATE that goes through.
        QPointer<frmSplash> splash = started();
        splash->Timer1_Timer();
        QTRY_VERIFY(splash.isNull());
        QCOMPARE(prompts.messageTexts(), QStringList());
        QVERIFY(frmLogin::instance() && frmLogin::instance()->isVisible());
        delete frmLogin::instance();
        QVERIFY(!dbModule::Company().isReadOnly());
        dbModule::ExecuteSQL("UPDATE Company SET City = 'Ludhiana'");
        // The second start adds no exit, so the list still holds only what the first start
        // recorded.
        QCOMPARE(exits, refused ? QList<int>{kStartFailed} : QList<int>());
    }

    // A restore cut off by a crash or a power cut leaves its decoded copy; the next start
    // removes it.
    void leftoversOfACutOffRestoreGo() {
        // All four leftover names must go. The ".notes" file shares their prefix but stays, so
        // removal is not by prefix alone.
        test::TestHome home;
        test::ScriptedPrompter prompts;
        MdiMain::setExitHandler([] {});
        const QStringList leftovers{"Bookwell12_bk.mdb", "Bookwell12_bk.mdb-shm",
                                    "Bookwell12_bk.mdb-wal", "Bookwell12_bk.mdb.Xq3vZ1"};
        for (const QString& name : leftovers) writeFile(home.file(name), QByteArray(4096, 'x'));
        writeFile(home.file("Bookwell12_bk.mdb.notes"), "kept");
        QPointer<frmSplash> splash = started();
        splash->Timer1_Timer();
        QTRY_VERIFY(splash.isNull());
        QVERIFY(frmLogin::instance() && frmLogin::instance()->isVisible());
        delete frmLogin::instance();
        for (const QString& name : leftovers) QVERIFY2(!QFileInfo::exists(home.file(name)), qPrintable(name));
        QVERIFY(QFileInfo::exists(home.file("Bookwell12_bk.mdb.notes")));
        QVERIFY(prompts.asked().isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that the widgets and timers in these tests need.
QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"
