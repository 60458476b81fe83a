#include "admin/userstore.h"
#include "tests/admin/adminfixture.h"

using namespace adminfixture;

class tst_UserStore : public QObject {
    Q_OBJECT

    static UserRecord record(const QString& name, const QString& position,
                             const QString& password) {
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
        QTest::newRow("empty table") << QList<int>{} << qint64(1);
        QTest::newRow("gaps after deletions") << QList<int>{1, 2, 7} << qint64(8);
    }
    void numbering() {
        QFETCH(QList<int>, stored);
        QFETCH(qint64, expected);
        AccountsEnv env;
        env.db().execute("DELETE FROM Users");
        for (int id : stored) env.addUser(id, QString("u%1").arg(id), "CLERK");
        UserRecord rec = record("new", "CLERK", "pw");
        QCOMPARE(UserStore::company().addUser(rec), UserStore::Outcome::Done);
        QCOMPARE(rec.userId, expected);
    }

    void addStoresAHashAndRefusesTakenNames() {
        AccountsEnv env;
        UserStore store = UserStore::company();
        UserRecord rec = record("O'Neil", "Clerk's", "it's 'x'");
        rec.fullName = "Pat O'Neil";
        QCOMPARE(store.addUser(rec), UserStore::Outcome::Done);
        const auto row = env.user("o'neil");
        QVERIFY(row);
        QCOMPARE(row->text("UserName"), QString("O'Neil"));
        QCOMPARE(row->text("UserFullName"), QString("Pat O'Neil"));
        QCOMPARE(row->text("UserPosition"), QString("Clerk's"));
        const QString hash = row->text("Password");
        QVERIFY(!hash.contains("it's"));
        QVERIFY(VerifyPassword(hash, "IT'S 'X'"));
        QVERIFY(!VerifyPassword(hash, "it's"));
        // The found user carries no password.
        const auto found = store.userNamed("O'NEIL");
        QVERIFY(found);
        QCOMPARE(found->userId, rec.userId);
        QCOMPARE(found->fullName, QString("Pat O'Neil"));

        UserRecord again = record("o'neil", "CLERK", "other");
        QCOMPARE(store.addUser(again), UserStore::Outcome::NameTaken);
        QCOMPARE(again.userId, qint64(0));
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
        QTest::newRow("own name in another case") << "RAVI" << "" << UserStore::Outcome::Done << "old";
        QTest::newRow("free name") << "Ravinder" << "" << UserStore::Outcome::Done << "old";
        QTest::newRow("another user's name in another case") << "admin" << "new" << UserStore::Outcome::NameTaken << "old";
        // clang-format on
    }
    void update() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(UserStore::Outcome, outcome);
        QFETCH(QString, validPassword);
        AccountsEnv env;
        env.addUser(2, "ravi", "CLERK", "old");
        UserRecord rec = record(name, "WEIGHER", password);
        rec.userId = 2;
        QCOMPARE(UserStore::company().updateUser(rec), outcome);
        const auto row = env.db().firstRow("SELECT * FROM Users WHERE UserID = 2");
        QVERIFY(VerifyPassword(row->text("Password"), validPassword));
        const bool done = outcome == UserStore::Outcome::Done;
        QCOMPARE(row->text("UserName"), done ? name : QString("ravi"));
        QCOMPARE(row->text("UserPosition"), QString(done ? "WEIGHER" : "CLERK"));
        QCOMPARE(env.user("ADMIN")->text("UserPosition"), QString("SUPER USER"));
    }

    void updateOfAGoneUser() {
        AccountsEnv env;
        UserRecord rec = record("ghost", "CLERK", "x");
        rec.userId = 9;
        QCOMPARE(UserStore::company().updateUser(rec), UserStore::Outcome::Gone);
        QCOMPARE(env.number("SELECT COUNT(*) FROM Users"), qint64(1));
    }

    void theLastUserStays() {
        AccountsEnv env;
        UserStore store = UserStore::company();
        env.addUser(2, "ravi", "CLERK");
        QCOMPARE(store.deleteUser(1), UserStore::Outcome::Done);
        QCOMPARE(store.deleteUser(1), UserStore::Outcome::Gone);
        QCOMPARE(store.deleteUser(2), UserStore::Outcome::LastUser);
        QCOMPARE(store.count(), qint64(1));
    }
};

QTEST_MAIN(tst_UserStore)
#include "tst_userstore.moc"
