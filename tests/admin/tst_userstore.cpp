/*
 * Exercises the company user store against a fresh accounts database in each test. StoreEnv logs
 * in as the delivered ADMIN and adds the three positions the tests assign. Each test then adds,
 * renames, edits or deletes users through UserStore and checks the Users rows directly through the
 * environment. Edits go through update(), which first reloads the stored account, so the store
 * compares against the snapshot a window would hold. Deletions pass such snapshots as well, and a
 * snapshot of a row already removed yields Gone. Data-driven tests pair a *_data table of rows
 * with a body that fetches its columns.
 */
#include "admin/userstore.h"
#include "tests/admin/adminfixture.h"

using namespace adminfixture;

namespace {
// Logged in as ADMIN, with the positions the tests give.
struct StoreEnv : AccountsEnv {
    StoreEnv() {
        // The apostrophe in the third position lets addStoresAHashAndRefusesTakenNames check that
        // quoted text is stored exactly as given.
        for (const char* position : {"CLERK", "WEIGHER", "Clerk's"}) addPosition(position);
    }
};
}  // namespace

class tst_UserStore : public QObject {
    Q_OBJECT

    // The user as stored, as a window that showed it just now loaded it.
    static UserAccount loaded(qint64 userId) {
        // A user that cannot be reloaded means the test's own setup is wrong.
        const auto account = UserStore::company().user(userId);
        // qFatal ends the whole run, because QVERIFY cannot be used in a helper that returns a
        // value.
        if (!account) qFatal("no user %lld", userId);
        return *account;
    }
    // An edit of the user as stored now.
    static UserStore::Outcome update(qint64 userId, const UserRecord& rec) {
        // The first argument is the freshly loaded account, which the store treats as what the
        // editing window last saw; rec carries the new values.
        return UserStore::company().updateUser(loaded(userId), rec);
    }

    static UserRecord record(const QString& name, const QString& position,
                             const QString& password) {
        // userId keeps its default, which addStoresAHashAndRefusesTakenNames reads as 0 after a
        // refused add.
        UserRecord r;
        r.userName = name;
        r.fullName = name;
        r.position = position;
        r.password = password;
        return r;
    }

private slots:
    void numbering_data() {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<qint64>("expected");
        // With no rows the first id is 1.
        QTest::newRow("empty table") << QList<int>{} << qint64(1);
        // The next id is the highest stored id plus one: 7 + 1 = 8, so the freed ids 3 to 6 are
        // not reused.
        QTest::newRow("gaps after deletions") << QList<int>{1, 2, 7} << qint64(8);
    }
    void numbering() {
        QFETCH(QList<int>, stored);
        QFETCH(qint64, expected);
        StoreEnv env;
        // This also removes ADMIN, so the table holds exactly the ids of the row.
        env.db().execute("DELETE FROM Users");
        for (int id : stored) env.addUser(id, QString("u%1").arg(id), "SUPER USER");
        UserStore store = UserStore::company();
        QCOMPARE(store.nextUserId(), expected);
        UserRecord rec = record("new", "CLERK", "pw");
        if (stored.isEmpty()) {
            // Without users nobody is logged in to add one.
            QVERIFY_THROWS_EXCEPTION(RuntimeError, store.addUser(rec));
            return;
        }
        // Logs in as the lowest listed id, which holds SUPER USER, so the add is permitted.
        env.logIn("SUPER USER", stored.first());
        QCOMPARE(store.addUser(rec), UserStore::Outcome::Done);
        // A successful addUser writes the id it assigned back into the record it was given.
        QCOMPARE(rec.userId, expected);
    }

    void addStoresAHashAndRefusesTakenNames() {
        StoreEnv env;
        UserStore store = UserStore::company();
        UserRecord rec = record("O'Neil", "Clerk's", "it's 'x'");
        rec.fullName = "Pat O'Neil";
        QCOMPARE(store.addUser(rec), UserStore::Outcome::Done);
        // The environment finds the row by a lower-case spelling of the name, while the stored
        // text keeps the case it was typed in.
        const auto row = env.user("o'neil");
        QVERIFY(row);
        QCOMPARE(row->text("UserName"), QString("O'Neil"));
        QCOMPARE(row->text("UserFullName"), QString("Pat O'Neil"));
        QCOMPARE(row->text("UserPosition"), QString("Clerk's"));
        const QString hash = row->text("Password");
        // The Password column holds a hash, not the typed text.
        QVERIFY(!hash.contains("it's"));
        // The hash accepts an upper-case form of the typed password, so passwords are checked
        // without regard to case.
        QVERIFY(VerifyPassword(hash, "IT'S 'X'"));
        QVERIFY(!VerifyPassword(hash, "it's"));
        // The found user carries no password.
        const auto found = store.userNamed("O'NEIL");
        QVERIFY(found);
        QCOMPARE(found->userId, rec.userId);
        QCOMPARE(found->fullName, QString("Pat O'Neil"));

        UserRecord again = record("o'neil", "CLERK", "other");
        // A name differing only in case counts as taken, and the record's id stays 0.
        QCOMPARE(store.addUser(again), UserStore::Outcome::NameTaken);
        QCOMPARE(again.userId, qint64(0));
        // Two rows: ADMIN and the one user added above.
        QCOMPARE(store.count(), qint64(2));
    }

    void update_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<UserStore::Outcome>("outcome");
        QTest::addColumn<QString>("validPassword");
        // clang-format off
        QTest::newRow("empty password keeps the stored one") << "ravi" << "" << UserStore::Outcome::Done << "old";
        QTest::newRow("new password replaces it") << "ravi" << "new" << UserStore::Outcome::Done << "new";
        // Renaming a user to its own name in another case is not a clash.
        QTest::newRow("own name in another case") << "RAVI" << "" << UserStore::Outcome::Done << "old";
        QTest::newRow("free name") << "Ravinder" << "" << UserStore::Outcome::Done << "old";
        // ADMIN holds this name in upper case, so the whole edit is refused, the password
        // included.
        QTest::newRow("another user's name in another case") << "admin" << "new" << UserStore::Outcome::NameTaken << "old";
        // clang-format on
    }
    void update() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(UserStore::Outcome, outcome);
        QFETCH(QString, validPassword);
        StoreEnv env;
        // User 2 starts as a CLERK whose password is "old".
        env.addUser(2, "ravi", "CLERK", "old");
        UserRecord rec = record(name, "WEIGHER", password);
        rec.userId = 2;
        QCOMPARE(update(2, rec), outcome);
        const auto row = env.db().firstRow("SELECT * FROM Users WHERE UserID = 2");
        // validPassword is whichever password the stored hash must still accept after the edit.
        QVERIFY(VerifyPassword(row->text("Password"), validPassword));
        const bool done = outcome == UserStore::Outcome::Done;
        // A refused edit changes neither the name nor the position.
        QCOMPARE(row->text("UserName"), done ? name : QString("ravi"));
        QCOMPARE(row->text("UserPosition"), QString(done ? "WEIGHER" : "CLERK"));
        // The edit of user 2 must not touch ADMIN's row.
        QCOMPARE(env.user("ADMIN")->text("UserPosition"), QString("SUPER USER"));
    }

    void updateOfAGoneUser() {
        StoreEnv env;
        UserRecord rec = record("ghost", "CLERK", "x");
        // The snapshot names id 9, which is never stored, so there is nothing to edit.
        UserAccount ghost;
        ghost.userId = 9;
        QCOMPARE(UserStore::company().updateUser(ghost, rec), UserStore::Outcome::Gone);
        // Only ADMIN remains, so a Gone edit inserts nothing either.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Users"), qint64(1));
    }

    void theLastUserStays() {
        StoreEnv env;
        UserStore store = UserStore::company();
        env.addUser(2, "ravi", "SUPER USER");
        // Logged in as user 2, so deleting ADMIN does not delete the logged-in user.
        env.logIn("SUPER USER", 2);
        const UserAccount admin = loaded(1);
        QCOMPARE(store.deleteUser(admin), UserStore::Outcome::Done);
        // The same snapshot a second time finds no row, so the delete reports Gone.
        QCOMPARE(store.deleteUser(admin), UserStore::Outcome::Gone);
        // User 2 is now the only row, and the store refuses to empty the table.
        QCOMPARE(store.deleteUser(loaded(2)), UserStore::Outcome::LastUser);
        QCOMPARE(store.count(), qint64(1));
    }

    // The delivered ADMIN is the one user holding "SUPER USER" (exactly so) beside a second
    // user: it can be neither deleted nor given another position until the second holds it.
    void aSuperUserRemains_data() {
        QTest::addColumn<bool>("demote");     // else delete
        QTest::addColumn<QString>("second");  // the second user's position
        QTest::addColumn<UserStore::Outcome>("outcome");
        // clang-format off
        QTest::newRow("delete the last") << false << "CLERK" << UserStore::Outcome::LastSuperUser;
        QTest::newRow("demote the last") << true << "CLERK" << UserStore::Outcome::LastSuperUser;
        QTest::newRow("another case holds no rights")
            << false << "Super User" << UserStore::Outcome::LastSuperUser;
        QTest::newRow("delete beside another") << false << "SUPER USER" << UserStore::Outcome::Done;
        QTest::newRow("demote beside another") << true << "SUPER USER" << UserStore::Outcome::Done;
        // clang-format on
    }
    void aSuperUserRemains() {
        QFETCH(bool, demote);
        QFETCH(QString, second);
        QFETCH(UserStore::Outcome, outcome);
        StoreEnv env;
        env.addUser(2, "ravi", second);
        UserStore store = UserStore::company();
        // The position check is exact: only "SUPER USER" in that case makes ADMIN not the last
        // super user.
        QCOMPARE(store.lastSuperUser(1), second != "SUPER USER");
        if (demote) {
            UserRecord rec = record("Admin", "CLERK", "");
            rec.userId = 1;
            QCOMPARE(update(1, rec), outcome);
        } else {
            QCOMPARE(store.deleteUser(loaded(1)), outcome);
        }
        const bool done = outcome == UserStore::Outcome::Done;
        // Rows stay at 2 unless a delete succeeded; a demotion never removes a row.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Users"), qint64(demote || !done ? 2 : 1));
        // COLLATE BINARY counts only the exact spelling. For example, if the second user holds
        // SUPER USER and the action succeeds, one holder is left; if it fails, both remain;
        // otherwise ADMIN stays the single holder.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Users WHERE UserPosition = 'SUPER USER' "
                            "COLLATE BINARY"),
                 qint64(second == "SUPER USER" ? (done ? 1 : 2) : 1));
        // After a successful demotion ADMIN's row is found under its new name "Admin", so a
        // case-insensitive lookup of "ADMIN" still succeeds.
        QCOMPARE(env.user("ADMIN").has_value(), demote || !done);
        if (demote)
            QCOMPARE(env.user("ADMIN")->text("UserName"), QString(done ? "Admin" : "ADMIN"));
    }

    // Each row stores the "User" rights of the giver's position and of the position given
    // (empty: no rights row); only the exact "N" denies.
    void mayGive_data() {
        QTest::addColumn<QString>("giver");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QVariantList>("giverFlags");
        QTest::addColumn<QVariantList>("positionFlags");
        QTest::addColumn<bool>("mayGive");
        // Null is a QVariant with no value, stored as a Null flag.
        const QVariant Y("Y"), N("N"), Null;
        // Five flags per rights row; noDelete denies only the third.
        const QVariantList noDelete{Y, Y, N, Y, Y};
        // clang-format off
        QTest::newRow("no rights rows") << "CLERK" << "WEIGHER" << QVariantList{} << QVariantList{} << true;
        QTest::newRow("the same rights") << "CLERK" << "WEIGHER" << noDelete << noDelete << true;
        // The given position may hold fewer rights than the giver.
        QTest::newRow("fewer rights") << "CLERK" << "WEIGHER" << noDelete << QVariantList{N, N, N, Y, N} << true;
        // Allowing the third flag, which the giver lacks, is refused.
        QTest::newRow("one right more") << "CLERK" << "WEIGHER" << noDelete << QVariantList{Y, Y, Y, Y, Y} << false;
        // A position with no rights row counts as holding every right, so a giver with any "N" may
        // not give it.
        QTest::newRow("no row holds every right") << "CLERK" << "WEIGHER" << noDelete << QVariantList{} << false;
        // Null and lower-case "n" both count as holding the right.
        QTest::newRow("Null holds") << "CLERK" << "WEIGHER" << noDelete << QVariantList{Y, Y, Null, Y, Y} << false;
        QTest::newRow("lower-case n holds") << "CLERK" << "WEIGHER" << noDelete << QVariantList{Y, Y, "n", Y, Y} << false;
        // The giver's own position in another case may always be given, whatever its rights.
        QTest::newRow("the giver's own position") << "CLERK" << "clerk" << noDelete << QVariantList{} << true;
        // SUPER USER is given only by a holder of SUPER USER, even when no rights rows exist.
        QTest::newRow("SUPER USER only by a super user") << "CLERK" << "SUPER USER" << QVariantList{} << QVariantList{} << false;
        QTest::newRow("a super user gives any") << "SUPER USER" << "WEIGHER" << QVariantList{} << QVariantList{} << true;
        // clang-format on
    }
    void mayGive() {
        QFETCH(QString, giver);
        QFETCH(QString, position);
        QFETCH(QVariantList, giverFlags);
        QFETCH(QVariantList, positionFlags);
        QFETCH(bool, mayGive);
        StoreEnv env;
        // An empty list means no rights row is written for that position.
        if (!giverFlags.isEmpty()) env.addRights(giver, "User", giverFlags);
        if (!positionFlags.isEmpty()) env.addRights(position, "User", positionFlags);
        QCOMPARE(UserStore::company().mayGive(giver, position), mayGive);
    }

    // Names that look alike in every list are one name: a second one is refused, whether added
    // or given by a rename, and Search finds the stored one, which keeps its spelling.
    void namesAlike_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("alike");
        // clang-format off
        QTest::newRow("Ö and ö") << "Ölçer" << "ölçer" << true;
        QTest::newRow("Ü and ü") << "ÜRÜN" << "ürün" << true;
        QTest::newRow("Ç and ç") << "Çalışan" << "çalışan" << true;
        // ß folds to SS, so the two spellings are one name.
        QTest::newRow("ß and SS") << "Straße" << "STRASSE" << true;
        // An O followed by a combining diaeresis matches the precomposed Ö.
        QTest::newRow("a letter and its parts") << "Ölçer" << QString("O") + QChar(0x0308) + "lçer" << true;
        QTest::newRow("trailing blank") << "Clerk" << "Clerk " << true;
        QTest::newRow("leading blank, other case") << "Clerk" << " cLERK" << true;
        // Dotless ı and dotted i are kept apart, so this pair counts as two names.
        QTest::newRow("dotless and dotted i differ") << "Çalışan" << "Çalisan" << false;
        QTest::newRow("Devanagari") << "राम" << "राम " << true;
        // A no-break space matches an ordinary space, and the soft hyphen in the next row is
        // ignored.
        QTest::newRow("no-break space") << "Ravi Kumar" << QString("Ravi") + QChar(0xa0) + "Kumar" << true;
        QTest::newRow("soft hyphen") << "Meena" << QString("Mee") + QChar(0xad) + "na" << true;
        // clang-format on
    }
    void namesAlike() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, alike);
        StoreEnv env;
        UserStore store = UserStore::company();
        UserRecord first = record(stored, "CLERK", "pw");
        QCOMPARE(store.addUser(first), UserStore::Outcome::Done);
        // Id 5 is a second user for the rename check below.
        env.addUser(5, "ravi", "CLERK");

        const auto found = store.userNamed(typed);
        QCOMPARE(found.has_value(), alike);
        if (alike) {
            QCOMPARE(found->userId, first.userId);
            // A lookup by a look-alike returns the stored spelling, not the typed one.
            QCOMPARE(found->userName, stored);
        }
        UserRecord second = record(typed, "CLERK", "pw");
        QCOMPARE(store.addUser(second),
                 alike ? UserStore::Outcome::NameTaken : UserStore::Outcome::Done);
        // ADMIN, the first user and user 5 make 3; a distinct second name makes 4.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Users"), qint64(alike ? 3 : 4));
        if (!alike) return;
        UserRecord rename = record(typed, "CLERK", "");
        rename.userId = 5;
        // Renaming user 5 to a look-alike of another user's name is refused and leaves its name
        // unchanged.
        QCOMPARE(update(5, rename), UserStore::Outcome::NameTaken);
        QCOMPARE(env.db().scalar("SELECT UserName FROM Users WHERE UserID = 5"), QVariant("ravi"));
        // The user's own name in another spelling is its own.
        rename.userId = first.userId;
        // The first user may take the typed spelling, because it matches its own name.
        QCOMPARE(update(first.userId, rename), UserStore::Outcome::Done);
        // The rename is stored trimmed: a typed " cLERK" is saved as "cLERK".
        QCOMPARE(store.userNamed(stored)->userName, typed.trimmed());
    }

    // Names are stored without the blanks around them; a name of blanks is none.
    void blanksAroundNames() {
        StoreEnv env;
        UserStore store = UserStore::company();
        UserRecord rec = record("  Ravi ", "CLERK", "pw");
        QCOMPARE(store.addUser(rec), UserStore::Outcome::Done);
        // "  Ravi " is stored as "Ravi".
        QCOMPARE(env.user("Ravi")->text("UserName"), QString("Ravi"));
        // A name of blanks trims to nothing and matches no user.
        QVERIFY(!store.userNamed("   "));
        UserRecord blank = record(" \t ", "CLERK", "pw");
        // A name that is blank after trimming makes addUser throw; the update below throws the
        // same way.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, store.addUser(blank));
        blank.userId = rec.userId;
        QVERIFY_THROWS_EXCEPTION(RuntimeError, update(rec.userId, blank));
        QCOMPARE(env.user("Ravi")->text("UserName"), QString("Ravi"));
        // ADMIN and the one user added above; the failed add inserted no row.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Users"), qint64(2));
    }
};

QTEST_MAIN(tst_UserStore)
#include "tst_userstore.moc"
