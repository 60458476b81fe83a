// Accounts made in the administration windows, used through the real login and main window.
#include "admin/frmusers.h"
#include "shell/acpribbon.h"
#include "shell/frmlogin.h"
#include "shell/mdimain.h"
#include "tests/admin/adminfixture.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

using namespace adminfixture;

namespace {

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Picks the user in the login's list, types the password and presses Login.
void logIn(const QString& user, const QString& password) {
    frmLogin* login = frmLogin::instance() ? frmLogin::instance() : frmLogin::ShowLogin();
    QVERIFY(login);
    // The login shows once its load, the daily backup off the window thread, is over.
    QVERIFY(QTest::qWaitFor([&] { return login->isVisible(); }, 10000));
    const auto found = login->listUser->findItems(user, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    login->listUser->setCurrentItem(found.first());
    click(login->cmdNext);
    typeInto(login->txtPassword, password);
    click(login->cmdLogin);
    settle();
}

// The program as a fresh start finds it: no main window, nobody logged in.
void logOut() {
    if (frmLogin::instance()) delete frmLogin::instance();
    if (MdiMain::exists()) delete MdiMain::instance();
    modVoucherModify::LogOut();
    settle();
}

QWidget* ribbonWindow(MdiMain* main, const char* id, const char* form) {
    QTest::mouseClick(main->ACPRibbon2->button(id), Qt::LeftButton);
    QWidget* w = main->singleInstance(form);
    if (!w) qFatal("%s did not open", form);
    return w;
}

}  // namespace

class tst_AccountLogin : public QObject {
    Q_OBJECT
private slots:
    void init() {
        MdiMain::setExitHandler([] {});
    }
    void cleanup() { logOut(); }

    void aPositionWithLimitedRightsAndItsUser() {
        AccountsEnv env{QString()};  // nobody logged in yet
        logIn("ADMIN", "admin");
        QVERIFY(MdiMain::exists());
        MdiMain* main = MdiMain::instance();
        main->show();

        // ADMIN makes a weigher's position: automatic slips only, and no say over users.
        QWidget* positions = ribbonWindow(main, "7", "frmPosition");
        click(button(positions, "cmdAdd"));
        QTest::keyClicks(box(positions, "txtPositionName"), "Weigher");
        for (const char* name : {"chkSalesAdd", "chkSalesView", "chkSalesPrint"})
            tick(positions, name);
        click(button(positions, "cmdAdd"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{"New Position has been Added."});

        // ... and a user in it.
        QWidget* users = ribbonWindow(main, "4", "frmUsers");
        click(button(users, "cmdAdd"));
        QTest::keyClicks(box(users, "txtUserName"), "ravi");
        QCOMPARE(child<QComboBox>(users, "cboPosition")->currentText(), QString("Weigher"));
        QTest::keyClicks(box(users, "txtPassword"), "Scale'1");
        click(button(users, "cmdAdd"));
        QCOMPARE(env.prompts.messageTexts().last(), QString("New user has been added."));
        settle();
        QVERIFY(!main->singleInstance("frmUsers"));

        // At the next start the weigher logs in and gets only what the position allows.
        logOut();
        env.prompts.clear();
        logIn("ravi", "scale'1");
        QVERIFY(env.prompts.asked().isEmpty());
        QVERIFY(MdiMain::exists());
        main = MdiMain::instance();
        QCOMPARE(modVoucherModify::CurrentUserPosition, QString("Weigher"));
        const QStringList offered = main->ACPRibbon2->buttonIds();
        QVERIFY(offered.contains("1"));
        QVERIFY(offered.contains("3"));
        for (const char* id : {"2", "4", "7"}) QVERIFY2(!offered.contains(id), id);
        QTest::mouseClick(main->ACPRibbon2->button("1"), Qt::LeftButton);
        QWidget* slip = main->mdiArea->activeSubWindow()->widget();
        QCOMPARE(slip->objectName(), QString("frmMilkPurchase"));
        QVERIFY(button(slip, "cmdSave")->isVisibleTo(slip));
    }

    // A clerk whose position may modify users opens their own account: its position cannot be
    // changed, so the next login has the clerk's rights still.
    void nobodyRaisesTheirOwnRights() {
        AccountsEnv env{QString()};
        env.db().addRow("Position", {{"PositionId", 2}, {"PositionName", "Manager"}});
        env.db().addRow("Position", {{"PositionId", 3}, {"PositionName", "Clerk"}});
        env.addRights("Clerk", "User", {"Y", "Y", "Y", "Y", "Y"});
        env.addUser(2, "ravi", "Clerk", "pw");
        logIn("ravi", "pw");
        MdiMain* main = MdiMain::instance();
        main->show();
        QWidget* users = ribbonWindow(main, "4", "frmUsers");
        env.prompts.answerText("ravi");
        click(button(users, "cmdUpdate"));
        QComboBox* list = child<QComboBox>(users, "cboPosition");
        QCOMPARE(list->currentText(), QString("Clerk"));
        QVERIFY(!list->isEnabled());
        QTest::keyClick(list, Qt::Key_Up);  // Manager, were the list open
        click(button(users, "cmdUpdate"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{"User updated"});
        QCOMPARE(env.user("ravi")->text("UserPosition"), QString("Clerk"));

        logOut();
        logIn("ravi", "pw");
        QCOMPARE(modVoucherModify::CurrentUserPosition, QString("Clerk"));
    }

    void aChangedPasswordReplacesTheOldOne() {
        AccountsEnv env;
        env.addUser(2, "ravi", "Weigher", "first");
        {
            frmUsers users;
            users.show();
            env.prompts.answerText("ravi");
            click(button(&users, "cmdUpdate"));
            typeInto(box(&users, "txtPassword"), "second");
            click(button(&users, "cmdUpdate"));
            QCOMPARE(env.prompts.messageTexts(), QStringList{"User updated"});
        }
        modVoucherModify::CurrentUserPosition.clear();
        env.prompts.clear();
        logIn("ravi", "first");
        QCOMPARE(env.prompts.messageTexts(), QStringList{"Access Denied!"});
        QVERIFY(!MdiMain::exists());
        typeInto(frmLogin::instance()->txtPassword, "SECOND");
        click(frmLogin::instance()->cmdLogin);
        settle();
        QVERIFY(MdiMain::exists());
        QCOMPARE(modVoucherModify::CurrentUserPosition, QString("Weigher"));
    }
};

QTEST_MAIN(tst_AccountLogin)
#include "tst_accountlogin.moc"
