#pragma once

#include "core/database.h"

#include <optional>

namespace tolvane {

// A stored user as the user windows show it. The password never leaves the store.
struct UserAccount {
    qint64 userId = 0;
    QString userName;
    QString fullName;
    QString position;
};

// A user as the user windows write it.
struct UserRecord {
    qint64 userId = 0;  // the user rewritten; set by addUser for a new one
    QString userName;
    QString fullName;
    QString position;
    QString password;  // as typed; on an update the empty text keeps the stored password
};

// The user accounts the login checks. Names are unique without regard to letter case;
// passwords are stored as hashes (see core/passwordhash.h).
class UserStore {
public:
    explicit UserStore(Database& db) : db_(db) {}
    // On the program's shared company connection (a run-time error when it is not open).
    static UserStore company();

    // The user with that name, compared without regard to case.
    std::optional<UserAccount> userNamed(const QString& name);
    std::optional<UserAccount> user(qint64 userId);
    qint64 count();
    // Highest UserID plus 1, or 1 when there is no user.
    qint64 nextUserId();

    enum class Outcome { Done, NameTaken, LastUser, Gone };
    // Numbers the user and stores it in one transaction, unless another user has the name in
    // any letter case; sets userId. On failure nothing is stored.
    Outcome addUser(UserRecord& rec);
    // Rewrites the user's name, full name, position and (unless empty) password in one
    // transaction. Refused when another user has the name in any letter case; the user's own
    // name in another case is allowed.
    Outcome updateUser(const UserRecord& rec);
    // Removes the user, unless it is the last one.
    Outcome deleteUser(qint64 userId);

private:
    bool nameTaken(const QString& name, qint64 exceptUserId);
    Database& db_;
};

}  // namespace tolvane
