#pragma once

#include "core/accountnames.h"
#include "core/database.h"

#include <optional>

namespace tolvane {

// A stored user as the user windows show it. The password never leaves the store: only its
// hash, which a save compares with the stored one to tell a password changed elsewhere.
struct UserAccount {
    qint64 userId = 0;
    QString userName;
    QString fullName;
    QString position;
    QString passwordHash;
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
// run-time error it lets through) and, unless the store applies no rights, with the rights of
// the entry "User" of their position as stored then (RequireRight: an add needs Add, an update
// Modify, a delete Delete); it gives an account only a position that exists and that the
// logged-in user may give.
class UserStore {
public:
    // The rights a write needs beside the account check: the "User" rights of the logged-in
    // position (the users window), or none (the super-user editor applies no rights).
    enum class Rights { UserEntry, None };

    explicit UserStore(Database& db, Rights rights = Rights::UserEntry)
        : db_(db), rights_(rights) {}
    // On the program's shared company connection (a run-time error when it is not open).
    static UserStore company(Rights rights = Rights::UserEntry);

    // The user with that name (the lowest number if stored names clash), compared as
    // accountnames.h says; none for a blank name.
    std::optional<UserAccount> userNamed(const QString& name);
    std::optional<UserAccount> user(qint64 userId);
    // The account as loaded, as stored now; none when it is gone: deleted, or its number given
    // to another account (neither its name nor its password hash is as loaded).
    std::optional<UserAccount> storedNow(const UserAccount& loaded);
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
        Gone,              // the account is deleted, or its number is another account's now
        PositionGone,      // the position given does not exist
        PositionNotGiven,  // the logged-in user may not give the position
        ChangedElsewhere,  // a field changed here was changed elsewhere to another value
    };
    // Numbers the user and stores it in one transaction, unless another user has the name or
    // the position may not be given; sets userId. On failure nothing is stored. A blank name
    // is a run-time error.
    Outcome addUser(UserRecord& rec);
    // Writes, in one transaction, what the edit changed of the account as loaded (its name,
    // full name, position, and the password unless left empty) into the account as stored now;
    // a field another program changed since, and the edit did not, stays as stored. Refused,
    // with nothing written: when the account is gone (deleted, or its number given to another
    // account: neither its name nor its password is as loaded); when a field was changed here
    // and elsewhere to different values; when another user has the name (the user's own name
    // in another case is allowed); when a new position may not be given; and when the last
    // holder of "SUPER USER" would lose it.
    Outcome updateUser(const UserAccount& loaded, const UserRecord& edited);
    // Removes the account as loaded, unless it is gone, the last one or the last holder of
    // "SUPER USER".
    Outcome deleteUser(const UserAccount& loaded);

private:
    bool nameTaken(const QString& name, std::optional<qint64> exceptUserId);
    // Why the logged-in user (of position giver) may not give an account the position; none
    // when they may.
    std::optional<Outcome> refusedPosition(const QString& giver, const QString& position);
    // In a write transaction: the logged-in account as stored, with the right the write needs.
    // Returns its position.
    QString checkWriter(const QString& action, const QString& refusal);
    Database& db_;
    Rights rights_;
};

}  // namespace tolvane
