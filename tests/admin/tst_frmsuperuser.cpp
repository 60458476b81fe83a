/*
 * Tests the super user editor, which adds, finds, updates and deletes user accounts, and checks
 * its messages, button captions and stored Users rows. search answers the input box that Search
 * opens and clicks cmdUpdate, which reads Search while the window is idle. fill types the four
 * edit boxes. Accounts added here get the position SUPER USER whatever rights the logged-in
 * position has, and updates keep a user's stored position. One test also runs in the users window
 * to show that changing one's own account keeps the session usable.
 */
#include "admin/frmsuperuser.h"
#include "admin/frmusers.h"
#include "core/settings.h"
#include "tests/admin/adminfixture.h"

#include <QGroupBox>
#include <QLabel>

using namespace adminfixture;

namespace {
const QString kCaption = QStringLiteral("User's Information");

// The text answer is queued before the click, because the input box opens while the click is being
// handled.
void search(AccountsEnv& env, QWidget* w, const QString& name) {
    env.prompts.answerText(name);
    click(button(w, "cmdUpdate"));
}

void fill(QWidget* w, const QString& name, const QString& fullName, const QString& password,
          const QString& confirm) {
    typeInto(box(w, "txtUserName"), name);
    typeInto(box(w, "txtName"), fullName);
    typeInto(box(w, "txtPassword"), password);
    typeInto(box(w, "txtConfirmPassword"), confirm);
}
}  // namespace

class tst_frmSuperUser : public QObject {
    Q_OBJECT
private slots:
    // One row stores an account with quotes in its full name and password; the other four are
    // refusals, after which no Meera account exists.
    void add_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("stored") << "Meera" << "Meera K'Singh" << "s'cret" << "s'cret" << "New user has been added.";
        QTest::newRow("confirmation differs") << "Meera" << "Meera" << "secret" << "Secret" << "Passwords don't match.";
        QTest::newRow("no full name") << "Meera" << "" << "secret" << "secret" << "Fill up all the required fields.";
        QTest::newRow("no password") << "Meera" << "Meera" << "" << "" << "Fill up all the required fields.";
        QTest::newRow("taken name in another case") << "admin" << "Admin" << "x" << "x" << "User Name: admin already exists.";
        // clang-format on
    }
    void add() {
        QFETCH(QString, name);
        QFETCH(QString, fullName);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        AccountsEnv env;
        // No rights apply here.
        env.db().execute(
            "UPDATE UserProfile SET \"Add\" = 'N', Modify = 'N', \"Delete\" = 'N' "
            "WHERE Entry = 'User'");
        auto w = openForm<frmSuperUser>();
        QCOMPARE(child<QLabel>(w.get(), "Label4")->text(), QString("Create Super User of Company"));
        // All four commands show even though the User rights above deny Add, Modify and Delete.
        for (const char* name : {"cmdAdd", "cmdUpdate", "cmdDelete", "cmdClose"})
            QVERIFY(button(w.get(), name)->isVisible());
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Add"));
        click(button(w.get(), "cmdAdd"));
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Save"));
        fill(w.get(), name, fullName, password, confirm);
        click(button(w.get(), "cmdAdd"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{message});
        QCOMPARE(env.prompts.lastMessage().title, kCaption);
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Information);
        const auto row = env.user("Meera");
        if (message != "New user has been added.") {
            QVERIFY(!row);
            QVERIFY(w->isVisible());
            QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Save"));
            if (message.startsWith("Passwords")) QVERIFY(box(w.get(), "txtPassword")->hasFocus());
            // Users still holds only the seeded account.
            QCOMPARE(env.number("SELECT COUNT(*) FROM Users"), qint64(1));
            return;
        }
        QVERIFY(!w->isVisible());
        QVERIFY(row);
        // The new account is numbered 2, one past the seeded account, and gets SUPER USER.
        QCOMPARE(row->value("UserID").toLongLong(), qint64(2));
        QCOMPARE(row->text("UserFullName"), fullName);
        QCOMPARE(row->text("UserPosition"), QString("SUPER USER"));
        // The Password column is checked through VerifyPassword rather than compared as text.
        QVERIFY(VerifyPassword(row->text("Password"), password));
    }

    void update_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("validPassword");
        // clang-format off
        QTest::newRow("name and full name, password kept") << "Ravi" << "" << "" << "User updated" << kCaption << "old";
        QTest::newRow("new password") << "ravi" << "new" << "new" << "User updated" << kCaption << "new";
        // A confirmation that differs brings ProgramTitle as caption, unlike the window's other
        // messages.
        QTest::newRow("confirmation differs") << "ravi" << "new" << "" << "Paswwords don't match" << ProgramTitle() << "old";
        QTest::newRow("another user's name") << "ADMIN" << "new" << "new" << "User Name: ADMIN already exists!" << kCaption << "old";
        // clang-format on
    }
    void update() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, validPassword);
        // Logged in as CLERK with id 3, whose position differs from ravi's Weigher, to show the
        // editor opens accounts of any position.
        AccountsEnv env("CLERK", 3);
        env.addUser(2, "ravi", "Weigher", "old");
        env.addUser(3, "me", "CLERK");
        auto w = openForm<frmSuperUser>();
        search(env, w.get(), "RAVI");  // any position opens here
        QCOMPARE(box(w.get(), "txtUserName")->text(), QString("ravi"));
        QCOMPARE(box(w.get(), "txtName")->text(), QString("ravi"));
        QVERIFY(box(w.get(), "txtPassword")->text().isEmpty());
        QVERIFY(box(w.get(), "txtConfirmPassword")->text().isEmpty());
        fill(w.get(), name, "Ravi Kumar", password, confirm);
        click(button(w.get(), "cmdUpdate"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{message});
        QCOMPARE(env.prompts.lastMessage().title, title);
        // Reads the row by number so that it is found whatever name it holds now.
        const auto row = env.db().firstRow("SELECT * FROM Users WHERE UserID = 2");
        QVERIFY(VerifyPassword(row->text("Password"), validPassword));
        QCOMPARE(row->text("UserPosition"), QString("Weigher"));  // the position stays
        const bool done = message == "User updated";
        // A refused update leaves name and full name as stored; a completed one returns the button
        // to Search.
        QCOMPARE(row->text("UserName"), done ? name : QString("ravi"));
        QCOMPARE(row->text("UserFullName"), QString(done ? "Ravi Kumar" : "ravi"));
        QCOMPARE(button(w.get(), "cmdUpdate")->text(), QString(done ? "&Search" : "&Update"));
    }

    // The logged-in super user boss changes their own name or password in either editor of
    // users: the session goes on as that account, so the next write passes the account check,
    // and the next login takes the new name and password.
    void ownAccountChangedKeepsTheSession_data() {
        QTest::addColumn<QString>("window");  // "users" or "editor"
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // Each of the three changes runs once in each window.
        for (const char* window : {"users", "editor"}) {
            QTest::addRow("%s: password", window) << window << "boss"
                                                  << "new";
            QTest::addRow("%s: name", window) << window << "Chief"
                                              << "";
            QTest::addRow("%s: name and password", window) << window << "Chief"
                                                           << "new";
        }
    }
    void ownAccountChangedKeepsTheSession() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, password);
        // Logged in as SUPER USER with id 2, the id boss gets, so the edit changes the logged-in
        // account itself.
        AccountsEnv env("SUPER USER", 2);
        env.addUser(2, "boss", "SUPER USER", "old");
        std::unique_ptr<QWidget> w;
        if (window == "users")
            w = openForm<frmUsers>();
        else
            w = openForm<frmSuperUser>();
        search(env, w.get(), "boss");
        typeInto(box(w.get(), "txtUserName"), name);
        typeInto(box(w.get(), "txtPassword"), password);
        // The users window has no confirmation box, so the confirmation is typed only in the
        // editor.
        if (window == "editor") typeInto(box(w.get(), "txtConfirmPassword"), password);
        click(button(w.get(), "cmdUpdate"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{"User updated"});

        // The add right after the rename is a write that checks the session's account, which must
        // still match the renamed row.
        click(button(w.get(), "cmdAdd"));
        typeInto(box(w.get(), "txtUserName"), "meena");
        if (window == "editor") typeInto(box(w.get(), "txtName"), "Meena");
        typeInto(box(w.get(), "txtPassword"), "pw");
        if (window == "editor") typeInto(box(w.get(), "txtConfirmPassword"), "pw");
        click(button(w.get(), "cmdAdd"));
        QCOMPARE(env.prompts.messageTexts().last(), QString("New user has been added."));
        QVERIFY(env.user("meena"));
        QCOMPARE(modVoucherModify::CurrentUserPosition, QString("SUPER USER"));
        const auto boss = UserStore::company().userNamed(name);  // as the login finds it
        QVERIFY(boss);
        QCOMPARE(boss->userId, qint64(2));
        // The row with an empty password keeps the old one.
        QVERIFY(VerifyPassword(boss->passwordHash, password.isEmpty() ? "old" : password));
    }

    void deleteKeepsTheLastUser() {
        AccountsEnv env;
        env.addUser(2, "ravi", "Weigher", "ravi's secret");
        auto w = openForm<frmSuperUser>();
        search(env, w.get(), "ravi");
        // Yes answers the confirmation, whose text joins the name and the question with a carriage
        // return.
        env.prompts.answer(Answer::Yes);
        click(button(w.get(), "cmdDelete"));
        QCOMPARE(env.prompts.messageTexts(),
                 (QStringList{"User Name: ravi\rAre you sure you want to Delete this user?",
                              "User deleted."}));
        QVERIFY(!env.user("ravi"));

        env.prompts.clear();
        // With ravi gone, admin is the only account left, so the delete is refused before any
        // question.
        search(env, w.get(), "admin");
        click(button(w.get(), "cmdDelete"));
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"One User must be available to operate the software"});
        QCOMPARE(env.number("SELECT COUNT(*) FROM Users"), qint64(1));

        // Esc cancels an add back to "&Add".
        QTest::keyClick(box(w.get(), "txtUserName"), Qt::Key_Escape);  // editing: nothing
        // Two prompts come from the search for admin, the input box and the refusal; Esc added
        // none because no add was running.
        QCOMPARE(env.prompts.asked().size(), 2);
        env.prompts.clear();
        // A fresh window starts an add, since Esc only asks while an add is running.
        w = openForm<frmSuperUser>();
        click(button(w.get(), "cmdAdd"));
        env.prompts.answer(Answer::Yes);
        QTest::keyClick(box(w.get(), "txtUserName"), Qt::Key_Escape);
        QCOMPARE(env.prompts.messageTexts(), QStringList{"Cancel operation?"});
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Add"));
        // Cancelling also disables the edit frame again.
        QVERIFY(!child<QGroupBox>(w.get(), "Frame1")->isEnabled());
    }
};

QTEST_MAIN(tst_frmSuperUser)
#include "tst_frmsuperuser.moc"
