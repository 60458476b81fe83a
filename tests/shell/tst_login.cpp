/*
 * Drives the login window end to end against a company database opened in a test home. Users are
 * added with hashed passwords, the window is taken only once its load is over and it shows, and
 * the test then types, clicks and checks which window is left: the login or the main window. The
 * scripted prompter records every box the code asks for, so each test can assert exactly which
 * texts were shown. The exit handler installed in init counts requests to end the program instead
 * of ending the run. cleanup deletes whichever window is left and flushes deferred deletes, so the
 * next test starts with neither instance alive.
 */
#include "core/database.h"
#include "core/dbmodule.h"
#include "core/modvouchermodify.h"
#include "core/passwordhash.h"
#include "core/settings.h"
#include "shell/acpribbon.h"
#include "shell/frmlogin.h"
#include "shell/mdimain.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace tolvane;

class tst_Login : public QObject {
    Q_OBJECT

    int exits_ = 0;

    // Adds a Users row with the password hashed by HashPassword; position may be a null QVariant,
    // which leaves the user without a position, as the "no position" row needs.
    static void addUser(int id, const QString& name, const QString& password, const QVariant& position) {
        dbModule::Company().addRow("Users", {{"UserID", id}, {"UserName", name},
                                             {"Password", HashPassword(password)},
                                             {"UserPosition", position}});
    }
    // Runs only the pending deferred deletes, so a window scheduled for deletion is destroyed
    // before a test asks instance() or exists() whether it is still there.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The login once its load (the daily backup off the window thread) is over and it shows.
    static frmLogin* shownLogin() {
        frmLogin* login = frmLogin::ShowLogin();
        // Waits up to ten seconds for the window to appear; a null result lets the caller fail
        // with QVERIFY instead of touching a window that never showed.
        return QTest::qWaitFor([&] { return login->isVisible(); }, 10000) ? login : nullptr;
    }

private slots:
    // Each test starts with no exits counted, and the handler only counts, so a test can check
    // that the program asked to end exactly once.
    void init() {
        exits_ = 0;
        MdiMain::setExitHandler([this] { ++exits_; });
        // A successful login sets the position, and failed rows check that it stays empty, so it
        // is cleared before every test.
        modVoucherModify::CurrentUserPosition.clear();
    }
    void cleanup() {
        // Either window may be left depending on how the test ended, so each is deleted only if it
        // still exists, then deferred deletes are flushed.
        if (frmLogin::instance()) delete frmLogin::instance();
        if (MdiMain::exists()) delete MdiMain::instance();
        settle();
    }

    void login_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");  // empty: logged in
        // PW logs in against the stored pw, so the password match ignores case as well as the name
        // match.
        QTest::newRow("other case") << "ANN" << "PW" << "";
        QTest::newRow("exact") << "Ann" << "pw" << "";
        QTest::newRow("quote in name") << "O'Neil" << "x'y" << "";
        // STRASSE logs in as the stored Straße, so the name match folds ß to SS, not just one
        // letter to another.
        QTest::newRow("SS for ß") << "STRASSE" << "pw" << "";
        // ÖLÇER finds the stored ölçer: case is folded beyond ASCII too.
        QTest::newRow("other case beyond ASCII") << "ÖLÇER" << "pw" << "";
        QTest::newRow("wrong password") << "Ann" << "pass" << "Access Denied!";
        QTest::newRow("unknown user") << "Bob" << "pw" << "Access Denied!";
        // An empty name gets its own message, while a single space is not taken as empty and ends
        // as an unknown user.
        QTest::newRow("empty name") << "" << "pw" << "Invalid User Name";
        QTest::newRow("blank name") << " " << "pw" << "Access Denied!";
        // An empty password has its own message, distinct from a wrong one.
        QTest::newRow("empty password") << "Ann" << "" << "Invalid Password";
        // Quotes in the password or the name are matched as characters, so both rows end in a
        // plain refusal.
        QTest::newRow("injection") << "Ann" << "' OR ''='" << "Access Denied!";
        QTest::newRow("injection in name") << "' OR ''='" << "' OR ''='" << "Access Denied!";
        // Nobody gives the right password but has a null position, so the login stops with this
        // message and the main window never opens.
        QTest::newRow("no position") << "Nobody" << "pw"
            << "No position is set for this user. Ask the administrator to give the user a position.";
    }
    // Every row starts from the same five users and presses Login once. On success the login
    // instance is gone and the main window shows with the user's position set; on failure exactly
    // one box with the expected text is shown and the login stays.
    void login() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addUser(2, "Ann", "pw", "CLERK");
        addUser(3, "O'Neil", "x'y", "CLERK");
        addUser(4, "Nobody", "pw", QVariant());
        addUser(5, "Straße", "pw", "CLERK");
        addUser(6, "ölçer", "pw", "CLERK");
        frmLogin* login = shownLogin();
        QVERIFY(login);
        QCOMPARE(login->windowTitle(), QString("Please Log-in"));
        login->txtUserName->setText(name);
        login->txtPassword->setText(password);
        QTest::mouseClick(login->cmdLogin, Qt::LeftButton);
        // The click may schedule the login window for deletion; settle makes that happen before
        // instance() is checked.
        settle();
        if (message.isEmpty()) {
            QVERIFY(prompts.asked().isEmpty());
            QVERIFY(!frmLogin::instance());
            QVERIFY(MdiMain::exists());
            MdiMain* main = MdiMain::instance();
            QVERIFY(main->isVisible());
            QCOMPARE(modVoucherModify::CurrentUserPosition, QString("CLERK"));
            // The title starts with the running executable's base name, so the expectation is
            // built from the test binary instead of a fixed name.
            const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
            QCOMPARE(main->windowTitle(),
                     exe + " [Company Name: Sunrise Weighbridge, Ludhiana]  ");
        } else {
            QCOMPARE(prompts.messageTexts(), QStringList{message});
            // The two Invalid messages carry no icon; every other refusal shows the exclamation
            // icon.
            QCOMPARE(prompts.lastMessage().icon,
                     message.startsWith("Invalid") ? Icon::None : Icon::Exclamation);
            QVERIFY(frmLogin::instance());
            QVERIFY(!MdiMain::exists());
            // The typed password survives a failed attempt, so the user can correct it without
            // typing it again.
            QCOMPARE(login->txtPassword->text(), password);
            QVERIFY(modVoucherModify::CurrentUserPosition.isEmpty());
        }
    }

    // The list holds ADMIN, which comes from the opened database itself, and the two added users
    // in name order.
    void userListAndPanels() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        addUser(2, "zed", "pw", "super user");
        addUser(3, "Bea", "pw", "SUPER USER");
        frmLogin* login = shownLogin();
        QVERIFY(login);
        QStringList names, icons;
        for (int i = 0; i < login->listUser->count(); ++i) {
            names << login->listUser->item(i)->text();
            icons << login->listUser->item(i)->data(Qt::UserRole).toString();
        }
        QCOMPARE(names, (QStringList{"ADMIN", "Bea", "zed"}));
        // Only the exact upper-case SUPER USER earns the admin icon, so zed's lower-case super
        // user shows as a plain user.
        QCOMPARE(icons, (QStringList{"admin", "admin", "user"}));
        // The list panel shows first; the name and password panel stays hidden until a name is
        // chosen.
        QVERIFY(login->bgUserList->isVisible());
        QVERIFY(!login->bgUP->isVisible());

        // Enter in the list moves on with the chosen name; Back keeps what was typed.
        login->listUser->setCurrentRow(1);
        login->listUser->setFocus();
        QTest::keyClick(login->listUser, Qt::Key_Return);
        QCOMPARE(login->txtUserName->text(), QString("Bea"));
        QVERIFY(login->bgUP->isVisible());
        QVERIFY(!login->bgUserList->isVisible());
        login->txtPassword->setText("secret");
        QTest::mouseClick(login->cmdBack, Qt::LeftButton);
        QVERIFY(login->bgUserList->isVisible());
        QCOMPARE(login->txtPassword->text(), QString("secret"));

        // Next with nothing chosen does nothing.
        login->listUser->setCurrentItem(nullptr);
        QTest::mouseClick(login->cmdNext, Qt::LeftButton);
        QVERIFY(login->bgUserList->isVisible());
        // The centre of the third item, zed, so both clicks land on a real row.
        const QPoint at = login->listUser->visualItemRect(login->listUser->item(2)).center();
        // A double click as a mouse gives it: a click, then the second press.
        QTest::mouseClick(login->listUser->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(login->listUser->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(login->txtUserName->text(), QString("zed"));

        const QSize size = login->size();
        // The window refuses the new size and keeps the one it had.
        login->resize(size.width() + 100, size.height() + 50);
        QCOMPARE(login->size(), size);

        // Back returns to the list, where Cancel asks the program to end; the handler counts that
        // single request.
        QTest::mouseClick(login->cmdBack, Qt::LeftButton);
        QTest::mouseClick(login->cmdCancel, Qt::LeftButton);
        QCOMPARE(exits_, 1);
        QVERIFY(prompts.asked().isEmpty());
    }

    void noUsers() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        // Deleting every row removes the delivered ADMIN as well, so the list has nothing to show.
        dbModule::ExecuteSQL("DELETE FROM Users");
        frmLogin* login = shownLogin();
        QVERIFY(login);
        QCOMPARE(prompts.messageTexts(), QStringList{"No user existed"});
        QCOMPARE(login->listUser->count(), 0);
    }

    // With the company file removed before the load, the load callback still runs, the program is
    // asked to end once, the instance is cleared at once, and after settle the window object
    // itself is destroyed.
    void missingDatabaseEndsInOrder() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        QFile::remove(home.file("Bookwell12.mdb"));
        bool loaded = false;
        // A QPointer follows the window, so its deletion can be seen after settle.
        QPointer<frmLogin> login = frmLogin::ShowLogin(nullptr, [&] { loaded = true; });
        QTRY_VERIFY(loaded);
        QCOMPARE(exits_, 1);
        QVERIFY(!frmLogin::instance());
        settle();
        QVERIFY(login.isNull());
        // One box says which file is missing; no backup was tried.
        QCOMPARE(prompts.messageTexts().size(), 1);
        QVERIFY(prompts.lastMessage().text.startsWith("Error No. : 3024\rCould not find file '" +
                                                      home.file("Bookwell12.mdb") + "'."));
        QVERIFY(!QFileInfo::exists(home.file("Backup")));
    }

    // A start on a company database it cannot use, with saves still in a write-ahead log
    // beside it that is marked read-only: the start ends with one box and leaves the file and
    // its log exactly as they were, bytes and mode.
    void unusableDatabaseKeepsItsReadOnlyLog_data() {
        QTest::addColumn<QString>("fault");
        // key starts with a different database password from the environment; cut halves the main
        // file; both leave a non-empty, read-only log beside it.
        QTest::newRow("another key") << "key";
        QTest::newRow("cut short") << "cut";
    }
    void unusableDatabaseKeepsItsReadOnlyLog() {
        QFETCH(QString, fault);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        const QString path = home.file("Bookwell12.mdb");
        const QString log = path + "-wal";
        {
            auto db = Database::open(path, DatabasePassword());
            // Turning off automatic checkpoints keeps the twenty saved rows in the -wal file, so
            // the log is not empty when copied.
            db->executeScript("PRAGMA wal_autocheckpoint = 0;");
            for (int id = 1; id <= 20; ++id)
                db->addRow("Voucher", {{"VoucherID", id}, {"TransactionType", "Weight Slip"}});
            // The copies are taken while the database is still open, before closing can checkpoint
            // the log into the file and remove it.
            QVERIFY(QFile::copy(path, path + ".copy"));
            QVERIFY(QFile::copy(log, path + ".copy-wal"));
        }
        QVERIFY(QFile::remove(path) && QFile::rename(path + ".copy", path));
        // The copies are put back under the real names, giving the main file and its non-empty log
        // side by side.
        QFile::remove(log);
        QVERIFY(QFile::rename(path + ".copy-wal", log));
        if (fault == "cut") QVERIFY(QFile::resize(path, QFileInfo(path).size() / 2));
        // Owner read only gives mode 0400, which must still hold after the failed start.
        QVERIFY(QFile::setPermissions(log, QFile::ReadOwner));
        // The bytes before the start, compared after it to show neither file was touched.
        const QByteArray file = test::fileBytes(path), logged = test::fileBytes(log);
        QVERIFY(logged.size() > 0);
        // The key is saved and put back right after the wait, before any QVERIFY can return early,
        // so a failure here never leaves the other key in place for the next test.
        const QByteArray key = qgetenv("TOLVANE_DB_PASSWORD");
        if (fault == "key") qputenv("TOLVANE_DB_PASSWORD", "another key");
        bool loaded = false;
        frmLogin::ShowLogin(nullptr, [&] { loaded = true; });
        // Waits up to twenty seconds for the load callback.
        const bool ended = QTest::qWaitFor([&] { return loaded; }, 20000);
        qputenv("TOLVANE_DB_PASSWORD", key);
        QVERIFY(ended);
        QCOMPARE(exits_, 1);
        QCOMPARE(prompts.asked().size(), 1);
        QVERIFY(prompts.lastMessage().text.contains(
            "The program cannot start without its company database."));
        QCOMPARE(test::fileBytes(log), logged);
        QCOMPARE(test::modeOf(log), 0400u);
        QCOMPARE(test::fileBytes(path), file);
        QVERIFY(!QFileInfo::exists(home.file("Backup")));
    }

    void progressCaption() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        frmLogin* login = shownLogin();
        QVERIFY(login);
        // At 40 the caption switches to the backup text and the bar shows that value; at 100 the
        // caption goes back to the login text and the bar hides.
        login->Huffman_Progress(40);
        QCOMPARE(login->windowTitle(), QString("Taking Auto Backup"));
        QVERIFY(login->ProgressBar1->isVisible());
        QCOMPARE(login->ProgressBar1->value(), 40);
        login->Huffman_Progress(100);
        QCOMPARE(login->windowTitle(), QString("Please Log-in"));
        QVERIFY(!login->ProgressBar1->isVisible());
    }
};

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
