/*
 * Tests the users window, which offers the positions a user may be given and adds, finds, updates
 * and deletes accounts. It checks the commands shown, the messages recorded by env.prompts and the
 * Users rows left behind. Each test seeds an AccountsEnv logged in with a given position and often
 * a user id, adds positions and users, and drives the window by clicks and keys. idle checks the
 * resting state, and search answers the input box that Search opens. Several tests open a second
 * connection to the database file so that accounts or positions change between loading and saving.
 */
#include "admin/frmsuperuser.h"
#include "admin/frmusers.h"
#include "core/settings.h"
#include "tests/admin/adminfixture.h"

#include <QGroupBox>

using namespace adminfixture;

namespace {

const QString kCaption = QStringLiteral("User's Information");
const QString kAccountChanged =
    QStringLiteral("Your account was changed by another user: log in again.");

QComboBox* positions(QWidget* w) {
    return child<QComboBox>(w, "cboPosition");
}

// Reads every entry in order, so comparisons also check the order in which the window offers
// positions.
QStringList items(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Search with the name typed into the input box.
void search(AccountsEnv& env, QWidget* w, const QString& name) {
    env.prompts.answerText(name);
    click(button(w, "cmdUpdate"));
}

// Adds two positions numbered 2 and 3 beside the seeded SUPER USER; tests rely on Weigher coming
// before Clerk in the list.
void addPositions(AccountsEnv& env) {
    env.db().addRow("Position", {{"PositionId", 2}, {"PositionName", "Weigher"}});
    env.db().addRow("Position", {{"PositionId", 3}, {"PositionName", "Clerk"}});
}

// True only in the resting state: New and Search captions, the edit frame disabled, and Add,
// Search and Delete all enabled.
bool idle(QWidget* w) {
    return button(w, "cmdAdd")->text() == "&New" && button(w, "cmdUpdate")->text() == "&Search" &&
           !child<QGroupBox>(w, "Frame1")->isEnabled() && button(w, "cmdAdd")->isEnabled() &&
           button(w, "cmdUpdate")->isEnabled() && button(w, "cmdDelete")->isEnabled();
}

}  // namespace

class tst_frmUsers : public QObject {
    Q_OBJECT
private slots:
    void rightsHideCommands_data() {
        QTest::addColumn<QVariantList>("flags");  // Add, Modify, Delete of "User"; empty: no row
        QTest::addColumn<QString>("shown");
        // clang-format off
        const QVariant Y("Y"), N("N");
        // Without a User rights row every command shows.
        QTest::newRow("no rights row") << QVariantList{} << "cmdAdd cmdUpdate cmdDelete";
        QTest::newRow("Add N") << QVariantList{N, Y, Y} << "cmdUpdate cmdDelete";
        QTest::newRow("Modify N") << QVariantList{Y, N, Y} << "cmdAdd cmdDelete";
        QTest::newRow("Delete N") << QVariantList{Y, Y, N} << "cmdAdd cmdUpdate";
        // A lower-case n, a Null and an empty string all grant the right; only a capital N hides a
        // command.
        QTest::newRow("only a capital N denies") << QVariantList{QVariant("n"), QVariant(), QVariant("")}
                                                 << "cmdAdd cmdUpdate cmdDelete";
        // clang-format on
    }
    void rightsHideCommands() {
        QFETCH(QVariantList, flags);
        QFETCH(QString, shown);
        // The login position is CLERK while the rights are stored under clerk, and a row with N
        // still hides its command, so the rights row applies across case.
        AccountsEnv env("CLERK");
        // The two extra Y fill View and Print, which these commands do not use.
        if (!flags.isEmpty()) env.addRights("clerk", "User", flags + QVariantList{"Y", "Y"});
        auto w = openForm<frmUsers>();
        QStringList visible;
        for (const char* name : {"cmdAdd", "cmdUpdate", "cmdDelete"})
            if (button(w.get(), name)->isVisible()) visible << name;
        QCOMPARE(visible.join(' '), shown);
        QVERIFY(button(w.get(), "cmdClose")->isVisible());
        QCOMPARE(w->windowTitle(), kCaption);
        // A hidden command stays hidden through the window's states.
        if (button(w.get(), "cmdAdd")->isVisible()) {
            click(button(w.get(), "cmdAdd"));
            QTest::keyClick(box(w.get(), "txtUserName"), Qt::Key_Escape);
            QStringList again;
            for (const char* name : {"cmdAdd", "cmdUpdate", "cmdDelete"})
                if (button(w.get(), name)->isVisible()) again << name;
            QCOMPARE(again.join(' '), shown);
        }
    }

    void positionsOffered_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QStringList>("offered");
        // clang-format off
        QTest::newRow("super user: SUPER USER once, last") << "SUPER USER" << QStringList{"Weigher", "Clerk", "SUPER USER"};
        QTest::newRow("another position") << "Clerk" << QStringList{"Weigher", "Clerk"};
        // A login position of super user in lower case does not count as SUPER USER, so SUPER USER
        // is not offered.
        QTest::newRow("super user in another case") << "super user" << QStringList{"Weigher", "Clerk"};
        // clang-format on
    }
    void positionsOffered() {
        QFETCH(QString, position);
        QFETCH(QStringList, offered);
        AccountsEnv env(position);
        addPositions(env);
        auto w = openForm<frmUsers>();
        click(button(w.get(), "cmdAdd"));
        QCOMPARE(items(positions(w.get())), offered);
        // The first position is selected when an add starts.
        QCOMPARE(positions(w.get())->currentIndex(), 0);
    }

    // Positions stored before names were folded as now can pass for SUPER USER on screen: none
    // is offered, and a user who holds one sees what it is, which an update keeps.
    void lookAlikesOfSuperUser() {
        AccountsEnv env;
        addPositions(env);
        const QString cyrillic = QString("SUP%1R US%1R").arg(QChar(0x0415));
        // This look-alike has a no-break space, U+00A0, between the words.
        env.addPosition(QString("SUPER") + QChar(0xa0) + "USER");
        env.addPosition(cyrillic);
        // ravi already holds the Cyrillic look-alike, so the search shows that position even
        // though it is never offered.
        env.addUser(2, "ravi", cyrillic, "old");
        auto w = openForm<frmUsers>();
        click(button(w.get(), "cmdAdd"));
        // Neither look-alike is offered. The real SUPER USER is, since the default login holds it.
        QCOMPARE(items(positions(w.get())), (QStringList{"Weigher", "Clerk", "SUPER USER"}));
        env.prompts.answer(Answer::Yes);
        QTest::keyClick(box(w.get(), "txtUserName"), Qt::Key_Escape);  // cancels the add

        search(env, w.get(), "ravi");
        // The look-alike shows with its non-ASCII letters and its blank as code points.
        QCOMPARE(positions(w.get())->currentText(), QString("SUP[U+0415]R[U+0020]US[U+0415]R"));
        typeInto(box(w.get(), "txtPassword"), "new");
        click(button(w.get(), "cmdUpdate"));
        QCOMPARE(env.prompts.messageTexts().last(), QString("User updated"));
        // The update changes only the password and keeps the stored look-alike position.
        QCOMPARE(env.user("ravi")->text("UserPosition"), cyrillic);
    }

    void addUser() {
        AccountsEnv env;
        addPositions(env);
        env.addUser(2, "sam", "Clerk");
        // Ids 2 and 7 leave a gap, so the new id 8 shows the number goes one past the largest id,
        // not one past the count.
        env.addUser(7, "tom", "Clerk");
        auto w = openForm<frmUsers>();
        QVERIFY(idle(w.get()));
        click(button(w.get(), "cmdAdd"));
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Save"));
        QVERIFY(child<QGroupBox>(w.get(), "Frame1")->isEnabled());
        QVERIFY(!button(w.get(), "cmdUpdate")->isEnabled());
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
        QLineEdit* name = box(w.get(), "txtUserName");
        QVERIFY(name->hasFocus());
        QTest::keyClicks(name, "O'Neil");
        QTest::keyClick(name, Qt::Key_Tab);
        // Tab moves from the name to the positions list, where Down moves from the first entry,
        // Weigher, to Clerk; the next Tab reaches the password box.
        QTest::keyClick(positions(w.get()), Qt::Key_Down);  // Weigher -> Clerk
        QTest::keyClick(positions(w.get()), Qt::Key_Tab);
        QVERIFY(box(w.get(), "txtPassword")->hasFocus());
        // Quotes in the name and password check that both reach the database intact.
        QTest::keyClicks(box(w.get(), "txtPassword"), "it's \"x\"");
        click(button(w.get(), "cmdAdd"));

        QCOMPARE(env.prompts.messageTexts(), QStringList{"New user has been added."});
        QCOMPARE(env.prompts.lastMessage().title, kCaption);
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Information);
        QVERIFY(!w->isVisible());  // a completed add closes the window
        const auto row = env.user("O'Neil");
        QVERIFY(row);
        QCOMPARE(row->value("UserID").toLongLong(), qint64(8));
        // The window has no full name box, so the user name is stored as the full name.
        QCOMPARE(row->text("UserFullName"), QString("O'Neil"));
        QCOMPARE(row->text("UserPosition"), QString("Clerk"));
        // The check is made against the typed password in capitals.
        QVERIFY(VerifyPassword(row->text("Password"), "IT'S \"X\""));
    }

    void saveRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("withPositions");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // clang-format off
        QTest::newRow("no password") << "ravi" << "" << true << "Fill up all the required fields." << kCaption;
        QTest::newRow("no name") << "" << "pw" << true << "Fill up all the required fields." << kCaption;
        // Without addPositions the only position is SUPER USER, which is not offered to a Clerk,
        // so there is no position to give.
        QTest::newRow("no position to give") << "ravi" << "pw" << false << "Fill up all the required fields." << kCaption;
        QTest::newRow("taken name in another case") << "admin" << "pw" << true
                                                    << "Username : admin already exists" << ProgramTitle();
        QTest::newRow("name of blanks") << "   " << "pw" << true << "Fill up all the required fields." << kCaption;
        QTest::newRow("Ü and ü") << "ürün" << "pw" << true << "Username : ürün already exists" << ProgramTitle();
        QTest::newRow("Ç and ç") << "çalışan" << "pw" << true << "Username : çalışan already exists" << ProgramTitle();
        // The trailing blank is dropped, both before the name is checked and in the message.
        QTest::newRow("trailing blank") << "Meena " << "pw" << true << "Username : Meena already exists" << ProgramTitle();
        // clang-format on
    }
    void saveRefused() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, withPositions);
        QFETCH(QString, message);
        QFETCH(QString, title);
        AccountsEnv env("Clerk");
        if (withPositions) addPositions(env);
        // Seeds three users, each numbered one past the current maximum, then logs in with Meena's
        // id so that the session matches a stored Clerk account.
        for (const char* stored : {"ÜRÜN", "Çalışan", "Meena"})
            env.addUser(env.number("SELECT MAX(UserID) + 1 FROM Users"), stored, "Clerk");
        env.logIn("Clerk", env.number("SELECT UserID FROM Users WHERE UserName = 'Meena'"));
        auto w = openForm<frmUsers>();
        click(button(w.get(), "cmdAdd"));
        typeText(box(w.get(), "txtUserName"), name);
        QTest::keyClicks(box(w.get(), "txtPassword"), password);
        click(button(w.get(), "cmdAdd"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{message});
        QCOMPARE(env.prompts.lastMessage().title, title);
        // The taken-name message has no icon and ProgramTitle as caption. The missing-field
        // message has the Information icon and the window caption.
        QCOMPARE(env.prompts.lastMessage().icon,
                 message.startsWith("Username") ? Icon::None : Icon::Information);
        QVERIFY(w->isVisible());
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Save"));
        // Four users remain: the seeded admin and the three added here.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Users"), qint64(4));
    }

    void escCancelsOnlyAnAdd() {
        AccountsEnv env;
        auto w = openForm<frmUsers>();
        // Esc in the resting state asks nothing, even with the focus on the Add button.
        QTest::keyClick(button(w.get(), "cmdAdd"), Qt::Key_Escape);
        QVERIFY(env.prompts.asked().isEmpty());
        click(button(w.get(), "cmdAdd"));
        QTest::keyClicks(box(w.get(), "txtUserName"), "ravi");
        // No keeps the add running with the typed name; Yes afterwards clears the name and returns
        // the window to rest.
        env.prompts.answer(Answer::No);
        QTest::keyClick(box(w.get(), "txtUserName"), Qt::Key_Escape);
        QCOMPARE(env.prompts.lastMessage().text, QString("Cancel operation?"));
        QCOMPARE(env.prompts.lastMessage().buttons, Buttons::YesNo);
        QCOMPARE(env.prompts.lastMessage().title, kCaption);
        QCOMPARE(box(w.get(), "txtUserName")->text(), QString("ravi"));
        env.prompts.answer(Answer::Yes);
        QTest::keyClick(box(w.get(), "txtUserName"), Qt::Key_Escape);
        QVERIFY(idle(w.get()));
        QVERIFY(box(w.get(), "txtUserName")->text().isEmpty());
        // Only the two questions were recorded, so the cancel shows no further message.
        QCOMPARE(env.prompts.asked().size(), 2);
    }

    void searchRules_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("typed");    // "<cancel>" cancels the input box
        QTest::addColumn<QString>("message");  // empty: the account opens
        QTest::addColumn<QString>("shown");    // the name of the account opened
        // clang-format off
        QTest::newRow("own position") << "CLERK" << "RAVI" << "" << "ravi";
        // The typed name is trimmed and matched in any case, beyond ASCII too, and the box shows
        // the stored spelling ÖLÇER.
        QTest::newRow("beyond ASCII in another case, blanks around") << "CLERK" << " ölçer " << "" << "ÖLÇER";
        QTest::newRow("a super user opens any") << "SUPER USER" << "ravi" << "" << "ravi";
        // A user who is not SUPER USER opens only accounts of the same position.
        QTest::newRow("another position") << "CLERK" << "ADMIN" << "No Rights" << "";
        // That position comparison is exact: logged in as Clerk, ravi's stored CLERK counts as
        // another position.
        QTest::newRow("own position in another case") << "Clerk" << "ravi" << "No Rights" << "";
        QTest::newRow("unknown name") << "SUPER USER" << "bob" << "User Name: bob not found!" << "";
        // Cancelling the box searches for an empty name, which leaves two blanks in the message.
        QTest::newRow("cancelled") << "SUPER USER" << "<cancel>" << "User Name:  not found!" << "";
        // clang-format on
    }
    void searchRules() {
        QFETCH(QString, position);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        AccountsEnv env(position);
        addPositions(env);
        env.addUser(2, "ravi", "CLERK");
        env.addUser(3, "ÖLÇER", "CLERK");
        auto w = openForm<frmUsers>();
        // Either the cancel or the text answer is queued before Search opens the box.
        if (typed == "<cancel>")
            env.prompts.cancel();
        else
            env.prompts.answerText(typed);
        click(button(w.get(), "cmdUpdate"));
        // The first recorded prompt is always the input box, whatever follows it.
        QCOMPARE(env.prompts.asked().first().input.prompt, QString("Enter User Name: "));
        QCOMPARE(env.prompts.asked().first().input.title, kCaption);
        if (!message.isEmpty()) {
            QCOMPARE(env.prompts.messageTexts(), QStringList{message});
            QCOMPARE(env.prompts.lastMessage().icon,
                     message == "No Rights" ? Icon::Critical : Icon::Information);
            QCOMPARE(env.prompts.lastMessage().title,
                     message == "No Rights" ? ProgramTitle() : kCaption);
            QVERIFY(idle(w.get()));
            QVERIFY(box(w.get(), "txtUserName")->text().isEmpty());
            return;
        }
        QVERIFY(env.prompts.messageTexts().isEmpty());
        QCOMPARE(box(w.get(), "txtUserName")->text(), shown);
        QVERIFY(box(w.get(), "txtPassword")->text().isEmpty());  // never shown
        // The list shows Clerk, the Position table's spelling, for ravi's stored CLERK.
        QCOMPARE(positions(w.get())->currentText(), QString("Clerk"));
        QCOMPARE(button(w.get(), "cmdUpdate")->text(), QString("&Update"));
        // While an account is open, Add is disabled and the edit frame is enabled.
        QVERIFY(!button(w.get(), "cmdAdd")->isEnabled());
        QVERIFY(child<QGroupBox>(w.get(), "Frame1")->isEnabled());
    }

    void update_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("position");  // chosen in the list; empty: as shown
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedPosition");
        QTest::addColumn<QString>("validPassword");
        // clang-format off
        QTest::newRow("empty password keeps the stored one")
            << "ravi" << "" << "" << "User updated" << "ravi" << "CLERK" << "old";
        QTest::newRow("a new password replaces it")
            << "ravi" << "n'ew" << "" << "User updated" << "ravi" << "CLERK" << "N'EW";
        // Changing one's own name only in case does not clash with itself.
        QTest::newRow("own name in another case")
            << "RAVI" << "" << "" << "User updated" << "RAVI" << "CLERK" << "old";
        QTest::newRow("a free name and another position")
            << "Ravinder" << "" << "Weigher" << "User updated" << "Ravinder" << "Weigher" << "old";
        QTest::newRow("another user's name")
            << "Admin" << "new" << "" << "User Name: Admin already exists!" << "ravi" << "CLERK" << "old";
        QTest::newRow("no name")
            << "" << "new" << "" << "Fill up all the required fields." << "ravi" << "CLERK" << "old";
        // clang-format on
    }
    void update() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, position);
        QFETCH(QString, message);
        QFETCH(QString, storedName);
        QFETCH(QString, storedPosition);
        QFETCH(QString, validPassword);
        // Logged in as CLERK with id 3, so ravi is another account of the same position and its
        // position list can be changed.
        AccountsEnv env("CLERK", 3);
        addPositions(env);
        env.addUser(2, "ravi", "CLERK", "old");
        env.addUser(3, "me", "CLERK");
        auto w = openForm<frmUsers>();
        search(env, w.get(), "ravi");
        typeInto(box(w.get(), "txtUserName"), name);
        if (!position.isEmpty()) {
            QComboBox* list = positions(w.get());
            list->setFocus();
            // Moves up from the current entry until the wanted position shows or the top of the
            // list is reached.
            while (list->currentText() != position && list->currentIndex() > 0)
                QTest::keyClick(list, Qt::Key_Up);
        }
        typeInto(box(w.get(), "txtPassword"), password);
        click(button(w.get(), "cmdUpdate"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{message});
        QCOMPARE(env.prompts.lastMessage().title, kCaption);
        const auto row = env.db().firstRow("SELECT * FROM Users WHERE UserID = 2");
        QCOMPARE(row->text("UserName"), storedName);
        // On success the full name follows the new user name; a refusal leaves the stored full
        // name.
        QCOMPARE(row->text("UserFullName"),
                 message == "User updated" ? storedName : QString("ravi"));
        // The position keeps its stored spelling unless another one is chosen.
        QCOMPARE(row->text("UserPosition"), storedPosition);
        QVERIFY(VerifyPassword(row->text("Password"), validPassword));
        if (message == "User updated") {
            QVERIFY(idle(w.get()));
            QVERIFY(box(w.get(), "txtUserName")->text().isEmpty());
        } else {
            QCOMPARE(button(w.get(), "cmdUpdate")->text(), QString("&Update"));
            // A refused name is left selected so it can be corrected at once.
            if (!name.isEmpty()) QCOMPARE(box(w.get(), "txtUserName")->selectedText(), name);
        }
    }

    void deleteTheFoundUser() {
        AccountsEnv env;
        addPositions(env);
        env.addUser(2, "ravi", "Clerk");
        env.addUser(3, "sam", "Clerk", "sam's secret");
        auto w = openForm<frmUsers>();
        // Delete before any search has no account to act on.
        click(button(w.get(), "cmdDelete"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{"No user to delete."});

        // The user that Search found goes, whatever the name box says now.
        env.prompts.clear();
        search(env, w.get(), "sam");
        typeInto(box(w.get(), "txtUserName"), "ravi");
        env.prompts.answer(Answer::Yes);
        click(button(w.get(), "cmdDelete"));
        QCOMPARE(env.prompts.messageTexts(),
                 (QStringList{"User Name: sam\rAre you sure you want to Delete this user?",
                              "User Deleted."}));
        // Index 1, because index 0 is the input box of the search.
        QCOMPARE(env.prompts.asked()[1].message.icon, Icon::Question);
        QCOMPARE(env.prompts.asked()[1].message.title, kCaption);
        QVERIFY(!env.user("sam"));
        QVERIFY(env.user("ravi"));
        QVERIFY(idle(w.get()));

        // No keeps the user.
        env.prompts.clear();
        search(env, w.get(), "ravi");
        env.prompts.answer(Answer::No);
        click(button(w.get(), "cmdDelete"));
        QVERIFY(env.user("ravi"));
        // Only the question was recorded: No deletes nothing and shows nothing more.
        QCOMPARE(env.prompts.messageTexts().size(), 1);

        // The last user stays.
        env.db().execute("DELETE FROM Users WHERE UserID = 2");
        env.prompts.clear();
        // After No the window still holds ravi, so the button reads Update, and the update finds
        // that the account is gone.
        click(button(w.get(), "cmdUpdate"));  // Update of a user that is gone
        QCOMPARE(env.prompts.messageTexts(), QStringList{"User Name: ravi not found!"});
        env.prompts.clear();
        // A fresh window starts from rest for the last check.
        w = openForm<frmUsers>();
        search(env, w.get(), "admin");
        click(button(w.get(), "cmdDelete"));
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"One User must be available to operate the software"});
        // The last-user refusal has no icon and ProgramTitle as caption.
        QCOMPARE(env.prompts.lastMessage().icon, Icon::None);
        QCOMPARE(env.prompts.lastMessage().title, ProgramTitle());
        QCOMPARE(env.number("SELECT COUNT(*) FROM Users"), qint64(1));
    }

    // ADMIN is the one user holding "SUPER USER". Neither window leaves the company without
    // one: each refusal says why and changes nothing.
    void aSuperUserRemains_data() {
        QTest::addColumn<QString>("window");  // "users" or "editor"
        QTest::addColumn<qint64>("me");       // the logged-in user
        QTest::addColumn<QString>("action");  // "demote" or "delete"
        QTest::addColumn<QString>("message");
        const QString only =
            "User Name: ADMIN\rThis is the only user with the position \"SUPER "
            "USER\": the %1. Give another user that position first; without it "
            "nobody can manage users and positions.";
        // clang-format off
        QTest::newRow("users window: demote self") << "users" << qint64(1) << "demote" << "User updated";
        // boss, id 3, is stored as Clerk while the session says SUPER USER, so the write is
        // refused as from a changed account.
        QTest::newRow("users window: demote from an account demoted meanwhile")
            << "users" << qint64(3) << "demote" << kAccountChanged;
        QTest::newRow("users window: delete self beside ordinary users")
            << "users" << qint64(1) << "delete" << only.arg("user cannot be deleted");
        // In the editor, logged in with id 0, which no seeded account holds, deleting ADMIN while
        // ravi and boss remain gets the same refusal as deleting oneself.
        QTest::newRow("editor: delete the last") << "editor" << qint64(0) << "delete" << only.arg("user cannot be deleted");
        // clang-format on
    }
    void aSuperUserRemains() {
        QFETCH(QString, window);
        QFETCH(qint64, me);
        QFETCH(QString, action);
        QFETCH(QString, message);
        AccountsEnv env("SUPER USER", me);
        addPositions(env);
        env.addUser(2, "ravi", "Clerk");
        env.addUser(3, "boss", "Clerk");  // logged in as a super user, changed since
        std::unique_ptr<QWidget> w;
        if (window == "users")
            w = openForm<frmUsers>();
        else
            w = openForm<frmSuperUser>();
        search(env, w.get(), "admin");
        if (action == "demote") {
            QComboBox* list = positions(w.get());
            // The list is locked only when the account found is the logged-in one.
            QCOMPARE(list->isEnabled(), me != 1);
            // Tab from the name goes to the list when it can be changed.
            QTest::keyClick(box(w.get(), "txtUserName"), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget() == list, me != 1);
            // Home picks the first entry, Weigher, when the list has the focus. With the list
            // locked the focus is elsewhere, and no position is chosen.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);  // Weigher
            typeInto(box(w.get(), "txtPassword"), "new");
            click(button(w.get(), "cmdUpdate"));
        } else {
            env.prompts.answer(Answer::Yes);
            click(button(w.get(), "cmdDelete"));
        }
        QCOMPARE(env.prompts.messageTexts(), QStringList{message});
        if (message != "User updated") {
            QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
            QCOMPARE(env.prompts.lastMessage().title,
                     message == kAccountChanged ? ProgramTitle() : kCaption);
            // A refusal keeps the account open for update.
            QCOMPARE(button(w.get(), "cmdUpdate")->text(), QString("&Update"));
        }
        const auto admin = env.user("ADMIN");
        QVERIFY(admin);
        QCOMPARE(admin->text("UserPosition"), QString("SUPER USER"));
        // The new password is stored only by the allowed update; otherwise admin keeps the
        // password admin.
        QVERIFY(
            VerifyPassword(admin->text("Password"), message == "User updated" ? "new" : "admin"));
        // Three users remain: admin, ravi and boss.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Users"), qint64(3));
    }

    // Nobody changes the position of their own account, whatever the rights of their position;
    // the accounts of others of the position stay open to change.
    void ownPositionLocked() {
        AccountsEnv env("Clerk", 2);
        addPositions(env);
        // Full User rights for Clerk show that the lock does not depend on rights.
        env.addRights("Clerk", "User", {"Y", "Y", "Y", "Y", "Y"});
        env.addUser(2, "ravi", "Clerk", "old");
        env.addUser(4, "sam", "Clerk");
        auto w = openForm<frmUsers>();
        search(env, w.get(), "ravi");
        QComboBox* list = positions(w.get());
        QVERIFY(!list->isEnabled());
        QCOMPARE(list->currentText(), QString("Clerk"));
        QLineEdit* name = box(w.get(), "txtUserName");
        QTest::keyClick(name, Qt::Key_Tab);
        // Tab skips the locked list and goes straight to the password box.
        QCOMPARE(QApplication::focusWidget(), box(w.get(), "txtPassword"));
        QTest::keyClick(list, Qt::Key_Up);  // Weigher, were the list open
        typeInto(box(w.get(), "txtPassword"), "new");
        click(button(w.get(), "cmdUpdate"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{"User updated"});
        QCOMPARE(env.user("ravi")->text("UserPosition"), QString("Clerk"));
        QVERIFY(VerifyPassword(env.user("ravi")->text("Password"), "new"));

        env.prompts.clear();
        search(env, w.get(), "sam");
        // Another Clerk's account opens with the list enabled.
        QVERIFY(list->isEnabled());
        list->setFocus();
        // Up from Clerk reaches Weigher, which is listed just before it.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentText(), QString("Weigher"));
        click(button(w.get(), "cmdUpdate"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{"User updated"});
        QCOMPARE(env.user("sam")->text("UserPosition"), QString("Weigher"));
    }

    // Logged in as ravi, a Clerk who may add and modify users, or as boss, a SUPER USER; sam
    // is ravi's colleague. Manager holds every right (it has no rights rows), Trainee fewer
    // than Clerk, Helper the same. Another program on the folder changes something meanwhile,
    // between the choice of the position and the save.
    void positionsGiven_data() {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("account");    // "ghost", a new one, or "sam"
        QTest::addColumn<QString>("position");   // chosen in the list
        QTest::addColumn<QString>("meanwhile");  // the other program's SQL
        QTest::addColumn<QString>("message");
        const QString richer =
            "UPDATE UserProfile SET Modify = 'Y' WHERE Position = 'Helper' "
            "AND Entry = 'Purchase'";
        const QString deleted = "DELETE FROM Position WHERE PositionName = 'Trainee'";
        const QString notGiven =
            "You may not give the position \"Helper\": it holds rights your "
            "own position lacks. Nothing was saved.";
        const QString gone =
            "The position \"Trainee\" no longer exists: nothing was saved. "
            "Choose another position.";
        // clang-format off
        QTest::newRow("new account, poorer position") << "ravi" << "ghost" << "Trainee" << "" << "New user has been added.";
        QTest::newRow("colleague to a poorer position") << "ravi" << "sam" << "Trainee" << "" << "User updated";
        QTest::newRow("new account, position made richer") << "ravi" << "ghost" << "Helper" << richer << notGiven;
        QTest::newRow("colleague to a position made richer") << "ravi" << "sam" << "Helper" << richer << notGiven;
        QTest::newRow("new account, position deleted") << "ravi" << "ghost" << "Trainee" << deleted << gone;
        QTest::newRow("colleague to a position deleted") << "ravi" << "sam" << "Trainee" << deleted << gone;
        QTest::newRow("new account, own account moved")
            << "ravi" << "ghost" << "Trainee" << "UPDATE Users SET UserPosition = 'Manager' WHERE UserName = 'ravi'" << kAccountChanged;
        QTest::newRow("new account, own account deleted")
            << "ravi" << "ghost" << "Trainee" << "DELETE FROM Users WHERE UserName = 'ravi'" << kAccountChanged;
        QTest::newRow("a super user adds a super user") << "boss" << "ghost" << "SUPER USER" << "" << "New user has been added.";
        QTest::newRow("a super user demoted adds a super user")
            << "boss" << "ghost" << "SUPER USER" << "UPDATE Users SET UserPosition = 'Clerk' WHERE UserName = 'boss'" << kAccountChanged;
        QTest::newRow("a super user deleted adds a super user")
            << "boss" << "ghost" << "SUPER USER" << "DELETE FROM Users WHERE UserName = 'boss'" << kAccountChanged;
        // clang-format on
    }
    void positionsGiven() {
        QFETCH(QString, me);
        QFETCH(QString, account);
        QFETCH(QString, position);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        const bool clerk = me == "ravi";
        // ravi logs in as Clerk with id 2, and boss as SUPER USER with id 4, matching the accounts
        // added below.
        AccountsEnv env(clerk ? "Clerk" : "SUPER USER", clerk ? 2 : 4);
        for (const char* name : {"Clerk", "Manager", "Trainee", "Helper"}) env.addPosition(name);
        for (const char* p : {"Clerk", "Helper"}) {
            env.addRights(p, "Sales", {"Y", "Y", "Y", "Y", "Y"});
            env.addRights(p, "Purchase", {"N", "N", "N", "N", "N"});
            env.addRights(p, "User", {"Y", "Y", "N", "Y", "Y"});
        }
        env.addRights("Trainee", "Sales", {"Y", "N", "N", "Y", "Y"});
        env.addRights("Trainee", "Purchase", {"N", "N", "N", "N", "N"});
        env.addRights("Trainee", "User", {"N", "N", "N", "N", "N"});
        env.addUser(2, "ravi", "Clerk");
        env.addUser(3, "sam", "Clerk", "old");
        env.addUser(4, "boss", "SUPER USER");
        auto w = openForm<frmUsers>();
        if (account == "sam") {
            search(env, w.get(), "sam");
        } else {
            click(button(w.get(), "cmdAdd"));
            QTest::keyClicks(box(w.get(), "txtUserName"), account);
        }
        QComboBox* list = positions(w.get());
        // A Clerk is offered only positions holding no right Clerk lacks, so Manager and SUPER
        // USER are left out; a super user is offered every position, with SUPER USER last.
        const QStringList offered =
            clerk ? QStringList{"Clerk", "Trainee", "Helper"}
                  : QStringList{"Clerk", "Manager", "Trainee", "Helper", "SUPER USER"};
        QCOMPARE(items(list), offered);
        choose(list, position);
        typeInto(box(w.get(), "txtPassword"), "new");
        // The other connection runs its change after the position is chosen and the password
        // typed, just before the save.
        auto other = Database::open(env.home.file("Bookwell12.mdb"), DatabasePassword());
        if (!meanwhile.isEmpty()) other->execute(meanwhile);
        click(button(w.get(), account == "sam" ? "cmdUpdate" : "cmdAdd"));

        QCOMPARE(env.prompts.messageTexts(), QStringList{message});
        const auto sam = env.user("sam");
        // On success, the chosen position and the new password are stored for the added or updated
        // account.
        if (message == "New user has been added." || message == "User updated") {
            QCOMPARE(env.user(account)->text("UserPosition"), position);
            QVERIFY(VerifyPassword(env.user(account)->text("Password"), "new"));
            return;
        }
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
        QVERIFY(!env.user("ghost"));
        QCOMPARE(sam->text("UserPosition"), QString("Clerk"));
        QVERIFY(VerifyPassword(sam->text("Password"), "old"));
        // A refusal leaves the window where it was: an update stays open under Update, and an add
        // stays at Save.
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString(account == "sam" ? "&New" : "&Save"));
        QCOMPARE(button(w.get(), "cmdUpdate")->text(),
                 QString(account == "sam" ? "&Update" : "&Search"));
        // The list offers what may be given now.
        if (message != kAccountChanged) QVERIFY(!items(list).contains(position));
    }

    void deleteRightCheckedWhenDeleteRuns() {
        AccountsEnv env("CLERK");
        env.addUser(2, "ravi", "CLERK");
        auto w = openForm<frmUsers>();
        // There is no rights row when the window opens, so Delete shows.
        QVERIFY(button(w.get(), "cmdDelete")->isVisible());
        // The row denying Delete is added after the window has opened; the refusal below shows the
        // right is read again when Delete runs.
        env.addRights("CLERK", "User", {"Y", "Y", "N", "Y", "Y"});
        search(env, w.get(), "ravi");
        click(button(w.get(), "cmdDelete"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{"No Rights"});
        QVERIFY(env.user("ravi"));
    }
};

QTEST_MAIN(tst_frmUsers)
#include "tst_frmusers.moc"
