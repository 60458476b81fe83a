#include "admin/userstore.h"

#include "admin/positionstore.h"
#include "core/accountnames.h"
#include "core/dbmodule.h"
#include "core/modvouchermodify.h"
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

// A name as stored: without the blanks around it.
QString storedName(const QString& typed) {
    const QString name = typed.trimmed();
    if (name.isEmpty())
        throw RuntimeError(5, QStringLiteral("A user needs a name."), QStringLiteral("UserStore"));
    return name;
}
}  // namespace

UserStore UserStore::company() {
    return UserStore(dbModule::Company());
}

std::optional<UserAccount> UserStore::userNamed(const QString& name) {
    return accountOf(firstUserNamed(db_, name));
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

bool UserStore::nameTaken(const QString& name, std::optional<qint64> exceptUserId) {
    return firstUserNamed(db_, name, exceptUserId).has_value();
}

bool UserStore::lastSuperUser(qint64 userId) {
    // Exactly "SUPER USER", as the login and the main window compare it.
    return db_.hasRow(QStringLiteral("SELECT 1 FROM Users WHERE UserID = ? AND "
                                     "UserPosition = ? COLLATE BINARY"),
                      {userId, kSuperUserPosition}) &&
           !db_.hasRow(
               QStringLiteral("SELECT 1 FROM Users WHERE (UserID IS NULL OR UserID <> ?) AND "
                              "UserPosition = ? COLLATE BINARY"),
               {userId, kSuperUserPosition});
}

bool UserStore::mayGive(const QString& giver, const QString& position) {
    if (giver == kSuperUserPosition) return true;
    if (position == kSuperUserPosition) return false;
    // Only a right the giver is denied can be one the position holds beyond the giver's.
    QStringList entries;
    db_.forEach(QStringLiteral("SELECT DISTINCT Entry FROM UserProfile WHERE Position = ? AND "
                               "Entry IS NOT NULL"),
                {giver}, [&](const Row& r) {
                    entries << r.at(0).toString();
                    return true;
                });
    using modVoucherModify::Denies;
    using modVoucherModify::GetUserRight;
    for (const QString& entry : std::as_const(entries))
        for (const QString& flag : RightsFlagNames())
            if (Denies(GetUserRight(db_, giver, entry, flag)) &&
                !Denies(GetUserRight(db_, position, entry, flag)))
                return false;
    return true;
}

bool UserStore::positionExists(const QString& position) {
    if (position == kSuperUserPosition) return true;
    return db_.hasRow(QStringLiteral("SELECT 1 FROM Position WHERE PositionName = ?"), {position});
}

std::optional<UserStore::Outcome> UserStore::refusedPosition(const QString& giver,
                                                             const QString& position) {
    // A position without rights rows would hold every right.
    if (!positionExists(position)) return Outcome::PositionGone;
    if (!mayGive(giver, position)) return Outcome::PositionNotGiven;
    return std::nullopt;
}

UserStore::Outcome UserStore::addUser(UserRecord& rec) {
    const QString name = storedName(rec.userName);
    // Hashing is slow on purpose: done before the write lock is taken.
    const QString hash = HashPassword(rec.password);
    Transaction tx(db_);
    const QString giver = modVoucherModify::CheckLoggedInAccount(db_);
    if (nameTaken(name, std::nullopt)) return Outcome::NameTaken;
    if (const auto refused = refusedPosition(giver, rec.position)) return *refused;
    const qint64 id = nextUserId();
    db_.addRow(kUsers, {{kUserId, id},
                        {QStringLiteral("UserName"), name},
                        {QStringLiteral("UserFullName"), rec.fullName},
                        {QStringLiteral("UserPosition"), rec.position},
                        {QStringLiteral("Password"), hash}});
    tx.commit();
    rec.userId = id;
    return Outcome::Done;
}

UserStore::Outcome UserStore::updateUser(const UserRecord& rec) {
    const QString name = storedName(rec.userName);
    const QString hash = rec.password.isEmpty() ? QString() : HashPassword(rec.password);
    Transaction tx(db_);
    const QString giver = modVoucherModify::CheckLoggedInAccount(db_);
    const auto stored = user(rec.userId);
    if (!stored) return Outcome::Gone;
    if (nameTaken(name, rec.userId)) return Outcome::NameTaken;
    // Keeping the stored position gives nothing.
    if (rec.position != stored->position)
        if (const auto refused = refusedPosition(giver, rec.position)) return *refused;
    if (rec.position != kSuperUserPosition && lastSuperUser(rec.userId))
        return Outcome::LastSuperUser;
    Fields fields = {{QStringLiteral("UserName"), name},
                     {QStringLiteral("UserFullName"), rec.fullName},
                     {QStringLiteral("UserPosition"), rec.position}};
    if (!hash.isEmpty()) fields.push_back({QStringLiteral("Password"), hash});
    db_.editRow(kUsers, kUserId, rec.userId, fields);
    // A new name or password of one's own is still the account that logged in.
    if (rec.userId == modVoucherModify::CurrentUserId) modVoucherModify::OwnAccountRewritten(db_);
    tx.commit();
    return Outcome::Done;
}

UserStore::Outcome UserStore::deleteUser(qint64 userId) {
    Transaction tx(db_);
    modVoucherModify::CheckLoggedInAccount(db_);
    if (!user(userId)) return Outcome::Gone;
    // Someone must still be able to log in.
    if (count() <= 1) return Outcome::LastUser;
    // Only a super user can give the position on; without one nobody could again.
    if (lastSuperUser(userId)) return Outcome::LastSuperUser;
    db_.execute(QStringLiteral("DELETE FROM Users WHERE UserID = ?"), {userId});
    tx.commit();
    return Outcome::Done;
}

}  // namespace tolvane
