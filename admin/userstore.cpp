#include "admin/userstore.h"

#include "core/dbmodule.h"
#include "core/passwordhash.h"

namespace tolvane {

namespace {
const QString kUsers = QStringLiteral("Users");
const QString kUserId = QStringLiteral("UserID");

std::optional<UserAccount> accountOf(const std::optional<Row>& row) {
    if (!row) return std::nullopt;
    return UserAccount{
        row->value(QStringLiteral("UserID")).toLongLong(), row->text(QStringLiteral("UserName")),
        row->text(QStringLiteral("UserFullName")), row->text(QStringLiteral("UserPosition"))};
}
}  // namespace

UserStore UserStore::company() {
    return UserStore(dbModule::Company());
}

std::optional<UserAccount> UserStore::userNamed(const QString& name) {
    return accountOf(db_.firstRow(
        QStringLiteral("SELECT UserID, UserName, UserFullName, UserPosition FROM Users "
                       "WHERE UserName = ? ORDER BY UserID"),
        {name}));
}

std::optional<UserAccount> UserStore::user(qint64 userId) {
    return accountOf(db_.firstRow(
        QStringLiteral("SELECT UserID, UserName, UserFullName, UserPosition FROM Users "
                       "WHERE UserID = ?"),
        {userId}));
}

qint64 UserStore::count() {
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toLongLong();
}

qint64 UserStore::nextUserId() {
    return db_.nextNumber(kUsers, kUserId);
}

bool UserStore::nameTaken(const QString& name, qint64 exceptUserId) {
    return db_.hasRow(QStringLiteral("SELECT 1 FROM Users WHERE UserName = ? AND UserID <> ?"),
                      {name, exceptUserId});
}

UserStore::Outcome UserStore::addUser(UserRecord& rec) {
    // Hashing is slow on purpose: done before the write lock is taken.
    const QString hash = HashPassword(rec.password);
    Transaction tx(db_);
    if (nameTaken(rec.userName, 0)) return Outcome::NameTaken;
    const qint64 id = nextUserId();
    db_.addRow(kUsers, {{kUserId, id},
                        {QStringLiteral("UserName"), rec.userName},
                        {QStringLiteral("UserFullName"), rec.fullName},
                        {QStringLiteral("UserPosition"), rec.position},
                        {QStringLiteral("Password"), hash}});
    tx.commit();
    rec.userId = id;
    return Outcome::Done;
}

UserStore::Outcome UserStore::updateUser(const UserRecord& rec) {
    const QString hash = rec.password.isEmpty() ? QString() : HashPassword(rec.password);
    Transaction tx(db_);
    if (!user(rec.userId)) return Outcome::Gone;
    if (nameTaken(rec.userName, rec.userId)) return Outcome::NameTaken;
    Fields fields = {{QStringLiteral("UserName"), rec.userName},
                     {QStringLiteral("UserFullName"), rec.fullName},
                     {QStringLiteral("UserPosition"), rec.position}};
    if (!hash.isEmpty()) fields.push_back({QStringLiteral("Password"), hash});
    db_.editRow(kUsers, kUserId, rec.userId, fields);
    tx.commit();
    return Outcome::Done;
}

UserStore::Outcome UserStore::deleteUser(qint64 userId) {
    Transaction tx(db_);
    if (!user(userId)) return Outcome::Gone;
    // Someone must still be able to log in.
    if (count() <= 1) return Outcome::LastUser;
    db_.execute(QStringLiteral("DELETE FROM Users WHERE UserID = ?"), {userId});
    tx.commit();
    return Outcome::Done;
}

}  // namespace tolvane
