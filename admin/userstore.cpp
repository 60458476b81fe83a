#include "admin/userstore.h"

#include "admin/positionstore.h"
#include "core/accountnames.h"
#include "core/dbmodule.h"
#include "core/editmerge.h"
#include "core/modvouchermodify.h"
#include "core/passwordhash.h"

#include <array>

namespace tolvane {

namespace {
const QString kUsers = QStringLiteral("Users");
const QString kUserId = QStringLiteral("UserID");

std::optional<UserAccount> accountOf(const std::optional<Row>& row) {
    if (!row) return std::nullopt;
    return UserAccount{
        row->value(QStringLiteral("UserID")).toLongLong(), row->text(QStringLiteral("UserName")),
        row->text(QStringLiteral("UserFullName")), row->text(QStringLiteral("UserPosition")),
        row->text(QStringLiteral("Password"))};
}

// The fields of an account that the user windows edit, with their Users fields.
using Edited = std::pair<const char*, QString UserAccount::*>;
const std::array<Edited, 3> kEdited = {{{"UserName", &UserAccount::userName},
                                        {"UserFullName", &UserAccount::fullName},
                                        {"UserPosition", &UserAccount::position}}};

// A name as stored: without the blanks around it.
QString storedName(const QString& typed) {
    const QString name = typed.trimmed();
    if (name.isEmpty())
        throw RuntimeError(5, QStringLiteral("A user needs a name."), QStringLiteral("UserStore"));
    return name;
}
}  // namespace

UserStore UserStore::company(Rights rights) {
    return UserStore(dbModule::Company(), rights);
}

std::optional<UserAccount> UserStore::userNamed(const QString& name) {
    return accountOf(firstUserNamed(db_, name));
}

std::optional<UserAccount> UserStore::user(qint64 userId) {
    return accountOf(db_.firstRow(
        QStringLiteral("SELECT UserID, UserName, UserFullName, UserPosition, Password FROM Users "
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

QString UserStore::checkWriter(const QString& action, const QString& refusal) {
    const QString giver = modVoucherModify::CheckLoggedInAccount(db_);
    if (rights_ == Rights::UserEntry)
        modVoucherModify::RequireRight(db_, QStringLiteral("User"), action, refusal);
    return giver;
}

std::optional<UserAccount> UserStore::storedNow(const UserAccount& loaded) {
    auto now = user(loaded.userId);
    // A name or a password changed elsewhere leaves the account what it was; both changed, it
    // is another account given the number of a deleted one.
    if (now && !sameStoredValue(now->userName, loaded.userName) &&
        !sameStoredValue(now->passwordHash, loaded.passwordHash))
        return std::nullopt;
    return now;
}

UserStore::Outcome UserStore::addUser(UserRecord& rec) {
    const QString name = storedName(rec.userName);
    // Hashing is slow on purpose: done before the write lock is taken.
    const QString hash = HashPassword(rec.password);
    Transaction tx(db_);
    const QString giver =
        checkWriter(QStringLiteral("Add"), QStringLiteral("You are not allowed to add users."));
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

UserStore::Outcome UserStore::updateUser(const UserAccount& loaded, const UserRecord& edited) {
    const QString name = storedName(edited.userName);
    const QString hash = edited.password.isEmpty() ? QString() : HashPassword(edited.password);
    Transaction tx(db_);
    const QString giver = checkWriter(QStringLiteral("Modify"),
                                      QStringLiteral("You are not allowed to change users."));
    const auto now = storedNow(loaded);
    if (!now) return Outcome::Gone;

    // Only what the edit changed is written, over the account as stored now.
    const UserAccount typed{loaded.userId, name, edited.fullName, edited.position, {}};
    UserAccount written = *now;
    Fields fields;
    for (const auto& [field, member] : kEdited) {
        const Merge merge = mergeStored(loaded.*member, typed.*member, (*now).*member);
        if (merge == Merge::Conflict) return Outcome::ChangedElsewhere;
        if (merge == Merge::Keep || typed.*member == loaded.*member) continue;
        fields.push_back({QLatin1String(field), typed.*member});
        written.*member = typed.*member;
    }
    if (!hash.isEmpty()) {
        // A password changed elsewhere to another than the one typed here is a conflict; the
        // hash is checked only then, as it is slow.
        if (now->passwordHash == loaded.passwordHash)
            fields.push_back({QStringLiteral("Password"), hash});
        else if (!VerifyPassword(now->passwordHash, edited.password))
            return Outcome::ChangedElsewhere;
    }

    if (written.userName != now->userName && nameTaken(written.userName, loaded.userId))
        return Outcome::NameTaken;
    // Keeping the stored position gives nothing.
    if (written.position != now->position)
        if (const auto refused = refusedPosition(giver, written.position)) return *refused;
    if (written.position != kSuperUserPosition && lastSuperUser(loaded.userId))
        return Outcome::LastSuperUser;
    if (fields.isEmpty()) return Outcome::Done;
    db_.editRow(kUsers, kUserId, loaded.userId, fields);
    // A new name or password of one's own is still the account that logged in.
    if (loaded.userId == modVoucherModify::CurrentUserId)
        modVoucherModify::OwnAccountRewritten(db_);
    tx.commit();
    return Outcome::Done;
}

UserStore::Outcome UserStore::deleteUser(const UserAccount& loaded) {
    Transaction tx(db_);
    checkWriter(QStringLiteral("Delete"), QStringLiteral("You are not allowed to delete users."));
    if (!storedNow(loaded)) return Outcome::Gone;
    // Someone must still be able to log in.
    if (count() <= 1) return Outcome::LastUser;
    // Only a super user can give the position on; without one nobody could again.
    if (lastSuperUser(loaded.userId)) return Outcome::LastSuperUser;
    db_.execute(QStringLiteral("DELETE FROM Users WHERE UserID = ?"), {loaded.userId});
    tx.commit();
    return Outcome::Done;
}

}  // namespace tolvane
