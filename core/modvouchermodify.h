#pragma once

#include "core/database.h"

#include <QColor>
#include <QString>
#include <QVariant>

// State that one window hands to another, and the rights lookup.
namespace modVoucherModify {

// The position of the logged-in user; empty until a login succeeds.
extern QString CurrentUserPosition;
// The UserID of the logged-in user; 0 until a login succeeds.
extern qint64 CurrentUserId;
// Sets the logged-in account from its row in Users as the login read it (UserID, UserName,
// Password, UserPosition): the position, the number, and what tells this account from a later
// one given the same number (its name and password hash, kept in memory only).
void LogIn(const tolvane::Row& user);
// No one is logged in.
void LogOut();
// The logged-in user rewrote their own account (name or password) in the write transaction open
// on db: the session goes on as that account as it is stored now.
void OwnAccountRewritten(tolvane::Database& db);
// Which report the next preview shows, its file (relative to the program folder) and table.
extern int ReportId;
extern QString ReportParam1;
extern QString ReportParam2;
// Backgrounds of the weigh-slip windows' entry boxes with and without the focus. The normal
// colour is kept as the decimal text of its colour number (blue-green-red).
extern QColor FocusBackColor;
extern QString NormalBackColor;
// The slip that a navigation press or a load by identifier took last, one set shared by every
// open slip window; a slip window loads its current row when given no identifier. It holds
// only the row taken (or none), never the slips around it.
extern tolvane::Recordset NavigationSet;
// The window that set it last.
extern int CallingFormId;

inline constexpr int kReportFile = 1001;   // the report file ReportParam1 over table ReportParam2
inline constexpr int kBuiltInSlip = 615;   // the built-in slip layout over Printing

// One flag of one entry for a position: "Y", "N" or Null as stored; "" when the position has
// no row for the entry; an empty (invalid) variant for an action that is not one of Add, Modify,
// Delete, View, Print. Names match without regard to case. Errors pass to the caller.
QVariant GetUserRight(const QString& position, const QString& entry, const QString& action);
// The same on the given connection, inside its transaction when one is open.
QVariant GetUserRight(tolvane::Database& db, const QString& position, const QString& entry,
                      const QString& action);

// Rights are denied only by the exact text "N".
bool Denies(const QVariant& right);
// GetUserRight for the logged-in position, read through the deny rule.
bool Allowed(const QString& entry, const QString& action);

// The logged-in account as it is stored now; its position. A write that acts with the
// logged-in user's rights calls it inside its write transaction: when the account was deleted,
// is another account under the same number (another name or password hash than at login), or
// no longer holds the position it logged in with (compared exactly), it throws
// err::AccountChanged, whose box asks the user to log in again, and nothing may be written.
QString CheckLoggedInAccount(tolvane::Database& db);
// Whether the logged-in account, as stored now, holds the right as its position's rights are
// stored now (through the deny rule). Call it inside the transaction of the write or read it
// allows; it throws err::AccountChanged as CheckLoggedInAccount does.
bool HoldsRight(tolvane::Database& db, const QString& entry, const QString& action);
// The same, throwing err::RightRefused with the refusal as its description when the right is
// not held, so that nothing is written.
void RequireRight(tolvane::Database& db, const QString& entry, const QString& action,
                  const QString& refusal);

// A colour number (red in the low byte, then green, then blue) as a colour.
QColor ColorFromNumber(qint64 number);

}  // namespace modVoucherModify
