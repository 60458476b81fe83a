// The administration writes are allowed by the logged-in account and its position's rights as
// stored when the write is made, not as they were at login or when the window opened: another
// desk changes them through a connection of its own between the two, and a refused write is one
// box and writes nothing.
#include "admin/frmcompany.h"
#include "admin/frmoptions.h"
#include "admin/frmusers.h"
#include "core/settings.h"
#include "datacare/coderjob.h"
#include "datacare/frmbackup.h"
#include "tests/admin/adminfixture.h"

#include <QDir>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace adminfixture;

namespace {

// Every change to the logged-in account itself gets this refusal, whatever the action. Losing
// rights gets the action's own message instead.
const QString kAccountChanged = "Your account was changed by another user: log in again.";

// What each action leaves when it is allowed: the one notice, and a check of what it wrote.
struct Action {
    // The text is matched as the start of the only message shown, so the backup's notice may
    // continue after its carriage return.
    QString done;
    // The check looks for the action's effect in the database, or in the backup folder passed as
    // media.
    std::function<bool(AccountsEnv&, const QString& media)> wrote;
};

const QHash<QString, Action>& actions() {
    static const QHash<QString, Action> all = {
        {"save settings",
         {"Options updated",
          [](AccountsEnv& env, const QString&) {
              return env.db().scalar("SELECT OT2 FROM Options").toString() == "Y";
          }}},
        {"save company details",
         {"Company Updated",
          [](AccountsEnv& env, const QString&) {
              return env.db().scalar("SELECT City FROM Company").toString() == "Khanna";
          }}},
        {"take a backup",
         {"The backup was written to\r",
          [](AccountsEnv&, const QString& media) {
              // A successful backup leaves exactly one file, with this name, in the chosen folder.
              return QDir(media).entryList(QDir::Files) == QStringList{"__Backup.bk"};
          }}},
        {"add a user",
         {"New user has been added.",
          [](AccountsEnv& env, const QString&) { return env.user("meena").has_value(); }}},
        {"change a user",
         {"User updated",
          [](AccountsEnv& env, const QString&) {
              // The password of sam, set up as "old", must now verify against "new".
              return VerifyPassword(env.user("sam")->text("Password"), "new");
          }}},
    };
    return all;
}

}  // namespace

class tst_RightsNow : public QObject {
    Q_OBJECT
private slots:
    // Logged in as ravi (number 2), a Clerk who holds every right of the users window; sam is
    // a colleague. Each action's window opens first; then another desk changes something.
    void allowedAsStoredAtTheWrite_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile");  // the other desk's SQL
        QTest::addColumn<QString>("refusal");    // empty: allowed
        // Only Add, Modify and Delete of Clerk's User entry are cleared; View and Print stay as
        // stored.
        const QString noUserRights =
            "UPDATE UserProfile SET \"Add\" = 'N', Modify = 'N', \"Delete\" = 'N' "
            "WHERE Position = 'Clerk' AND Entry = 'User'";
        // Each entry pairs a row label with the SQL the other desk runs; an empty SQL runs
        // nothing.
        const QStringList changes[] = {
            {"nothing changed", ""},
            {"the users rights taken away", noUserRights},
            {"the account deleted", "DELETE FROM Users WHERE UserID = 2"},
            {"the account given another position",
             "UPDATE Users SET UserPosition = 'Manager' WHERE UserID = 2"},
            {"the account's password changed",
             "UPDATE Users SET Password = 'x' || Password WHERE UserID = 2"},
            {"the account deleted and its number given to a new account",
             "DELETE FROM Users WHERE UserID = 2; INSERT INTO Users VALUES "
             "(2, 'ravi2', 'ravi2', 'Clerk', (SELECT Password FROM Users WHERE UserID = 3))"},
        };
        // 5 actions by 6 changes make 30 rows.
        for (const QString& action : {"save settings", "save company details", "take a backup",
                                      "add a user", "change a user"})
            for (const QStringList& change : changes) {
                QString refusal;
                // Losing the User rights refuses only the two users-window actions. Settings,
                // company and backup do not depend on that entry, so they still go through.
                if (change[0] == "the users rights taken away") {
                    if (action == "add a user") refusal = "You are not allowed to add users.";
                    if (action == "change a user") refusal = "You are not allowed to change users.";
                } else if (change[0] != "nothing changed") {
                    refusal = kAccountChanged;
                }
                QTest::addRow("%s, %s", qPrintable(action), qPrintable(change[0]))
                    << action << change[1] << refusal;
            }
    }
    void allowedAsStoredAtTheWrite() {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        AccountsEnv env("Clerk", 2);
        for (const char* name : {"Clerk", "Manager"}) env.addPosition(name);
        env.addRights("Clerk", "User", {"Y", "Y", "Y", "Y", "Y"});
        env.addUser(2, "ravi", "Clerk");
        // sam's starting password "old" lets the change-a-user action be checked by its new
        // password.
        env.addUser(3, "sam", "Clerk", "old");
        QTemporaryDir media;

        std::unique_ptr<QWidget> w;
        QPushButton* act = nullptr;
        if (action == "save settings") {
            w = openForm<frmOptions>();
            tick(w.get(), "chkOT2");
            act = button(w.get(), "cmdUpdate");
        } else if (action == "save company details") {
            w = openForm<frmCompany>();
            typeInto(box(w.get(), "txtCity"), "Khanna");
            act = button(w.get(), "cmdUpdate");
        } else if (action == "take a backup") {
            w = openForm<frmBackup>();
            // The queued text answers the folder prompt that Browse raises, so the backup targets
            // the empty temporary folder.
            env.prompts.answerText(media.path());
            click(button(w.get(), "cmdBrowse"));
            act = button(w.get(), "cmdCreateBackup");
        } else if (action == "add a user") {
            w = openForm<frmUsers>();
            click(button(w.get(), "cmdAdd"));
            QTest::keyClicks(box(w.get(), "txtUserName"), "meena");
            QTest::keyClicks(box(w.get(), "txtPassword"), "pw");
            act = button(w.get(), "cmdAdd");
        } else {
            w = openForm<frmUsers>();
            // The first Update click asks which user to edit and gets "sam"; the second click,
            // after the password is typed, is the one that saves.
            env.prompts.answerText("sam");
            click(button(w.get(), "cmdUpdate"));
            typeInto(box(w.get(), "txtPassword"), "new");
            act = button(w.get(), "cmdUpdate");
        }
        // A separate connection to the same file makes the change after the window loaded and
        // before the write, as another desk would.
        if (!meanwhile.isEmpty())
            Database::open(env.home.file("Bookwell12.mdb"), DatabasePassword())
                ->executeScript(meanwhile + ";");
        // A snapshot of the whole database, so a refused write can be shown to have changed
        // nothing.
        const QStringList before = test::contents(env.db());
        // The prompts are cleared so that only messages raised by the click are counted.
        env.prompts.clear();
        click(act);
        // The backup runs as a CoderJob; the test waits up to 60 seconds for it to finish before
        // checking.
        if (auto* job = w->findChild<CoderJob*>(); job && job->isRunning())
            QVERIFY(QSignalSpy(job, &CoderJob::finished).wait(60000));

        const Action expected = actions().value(action);
        if (refusal.isEmpty()) {
            // An allowed write shows exactly one message.
            QCOMPARE(env.prompts.messageTexts().size(), 1);
            QVERIFY2(env.prompts.lastMessage().text.startsWith(expected.done),
                     qPrintable(env.prompts.lastMessage().text));
            QVERIFY(expected.wrote(env, media.path()));
            return;
        }
        // A refusal is exactly one message, with an exclamation icon.
        QCOMPARE(env.prompts.messageTexts(), QStringList{refusal});
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
        QCOMPARE(test::contents(env.db()), before);
        // Hidden files are included, so a partly written backup would also fail the check.
        QVERIFY(QDir(media.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // After a refusal the window stays open, and any progress bar is hidden.
        QVERIFY(w->isVisible());
        if (auto* progress = w->findChild<QProgressBar*>()) QVERIFY(!progress->isVisible());
    }
};

QTEST_MAIN(tst_RightsNow)
#include "tst_rightsnow.moc"
