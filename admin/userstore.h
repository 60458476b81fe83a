#pragma once

#include "core/accountnames.h"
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

// The user accounts the login checks. Names are unique as accountnames.h compares them and are
// stored without blanks around them; passwords are stored as hashes (see core/passwordhash.h).
// Some user always holds the position "SUPER USER" (spelt exactly so, as the program compares
// it): nothing else can hand it on. Every write acts for the logged-in user as their account is
// stored at the moment of the write (CheckLoggedInAccount in core/modvouchermodify.h, whose
// run-time error it lets through), and gives an account only a position that exists and that
// the logged-in user may give.
class UserStore {
public:
    explicit UserStore(Database& db) : db_(db) {}
    // On the program's shared company connection (a run-time error when it is not open).
    static UserStore company();

    // The user with that name (the lowest number if stored names clash), compared as
    // accountnames.h says; none for a blank name.
    std::optional<UserAccount> userNamed(const QString& name);
    std::optional<UserAccount> user(qint64 userId);
    qint64 count();
    // Highest UserID plus 1, or 1 when there is no user.
    qint64 nextUserId();

    // Whether the user is the only one holding "SUPER USER".
    bool lastSuperUser(qint64 userId);

    // Whether a user of position giver may give an account the position. "SUPER USER" may give
    // any; any other position only one whose every right it holds too, read as the rights
    // lookup reads them (no rights row for an entry holds every right on it), and never
    // "SUPER USER" itself.
    bool mayGive(const QString& giver, const QString& position);
    // Whether the position is stored ("SUPER USER" always is), found as the rights lookup
    // finds its rows.
    bool positionExists(const QString& position);

    enum class Outcome {
        Done,
        NameTaken,
        LastUser,
        LastSuperUser,
        Gone,
        PositionGone,      // the position given does not exist
        PositionNotGiven,  // the logged-in user may not give the position
    };
    // Numbers the user and stores it in one transaction, unless another user has the name or
    // the position may not be given; sets userId. On failure nothing is stored. A blank name
    // is a run-time error.
    Outcome addUser(UserRecord& rec);
    // Rewrites the user's name, full name, position and (unless empty) password in one
    // transaction. Refused when another user has the name (the user's own name in another case
    // is allowed), when a new position may not be given (the stored one is kept as it is), and
    // when the last holder of "SUPER USER" would lose it.
    Outcome updateUser(const UserRecord& rec);
    // Removes the user, unless it is the last one or the last holder of "SUPER USER".
    Outcome deleteUser(qint64 userId);

private:
    bool nameTaken(const QString& name, std::optional<qint64> exceptUserId);
    // Why the logged-in user (of position giver) may not give an account the position; none
    // when they may.
    std::optional<Outcome> refusedPosition(const QString& giver, const QString& position);
    Database& db_;
};

}  // namespace tolvane
