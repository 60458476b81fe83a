/*
 * Keeps the logged-in account in process-wide state and checks rights against the UserProfile
 * table. LogIn fills that state from a Users row and LogOut clears it. Each check re-reads the
 * account through CheckLoggedInAccount, which compares the stored name, hash and position with
 * those kept at login. GetUserRight then reads one flag, and Denies judges it. OwnAccountRewritten
 * replaces the kept values after users change their own account, so later checks compare against
 * the new ones.
 */
#include "core/modvouchermodify.h"

#include "core/dbmodule.h"

namespace modVoucherModify {

QString CurrentUserPosition;
qint64 CurrentUserId = 0;

namespace {
// What tells the logged-in account from a later one given its number.
QString loggedInName;
QString loggedInPasswordHash;

tolvane::RuntimeError accountChanged() {
    return tolvane::RuntimeError(
        tolvane::err::AccountChanged,
        QStringLiteral("Your account was changed by another user: log in again."),
        QStringLiteral("modVoucherModify"));
}
}  // namespace

void LogIn(const tolvane::Row& user) {
    // The name and hash kept here live only in this file's unnamed namespace, so that
    // CheckLoggedInAccount can tell this account from another one under the same UserID.
    CurrentUserId = user.value(QStringLiteral("UserID")).toLongLong();
    CurrentUserPosition = user.text(QStringLiteral("UserPosition"));
    loggedInName = user.text(QStringLiteral("UserName"));
    loggedInPasswordHash = user.text(QStringLiteral("Password"));
}

void LogOut() {
    CurrentUserId = 0;
    CurrentUserPosition.clear();
    loggedInName.clear();
    loggedInPasswordHash.clear();
}

void OwnAccountRewritten(tolvane::Database& db) {
    const auto row = db.firstRow(
        QStringLiteral("SELECT UserID, UserName, Password, UserPosition FROM Users WHERE UserID = ?"),
        {CurrentUserId});
    // Unlike CheckLoggedInAccount, this compares no name or hash. The stored row, whatever it now
    // holds, becomes the logged-in account, and only a deleted row ends the session.
    if (!row) throw accountChanged();
    LogIn(*row);
}
int ReportId = 0;
QString ReportParam1;
QString ReportParam2;
QColor FocusBackColor;
QString NormalBackColor;
tolvane::Recordset NavigationSet;
int CallingFormId = 0;

QVariant GetUserRight(const QString& position, const QString& entry, const QString& action) {
    return GetUserRight(dbModule::Company(), position, entry, action);
}

QVariant GetUserRight(tolvane::Database& db, const QString& position, const QString& entry,
                      const QString& action) {
    const auto row =
        db.firstRow(QStringLiteral("SELECT * FROM UserProfile WHERE Position = ? AND Entry = ?"),
                    {position, entry});
    // This is an empty text, not Null. Denies passes it, so a position without a row for the entry
    // is not refused.
    if (!row) return QString(QLatin1String(""));
    // Only these five names pick a column of the SELECT * row, so an arbitrary action text such as
    // Position never reads another column.
    for (const char* name : {"Add", "Modify", "Delete", "View", "Print"})
        if (action == QLatin1String(name)) return row->value(action);
    return QVariant();
}

bool Denies(const QVariant& right) {
    return !tolvane::isNull(right) && right.metaType().id() == QMetaType::QString &&
           right.toString() == QLatin1String("N");
}

bool Allowed(const QString& entry, const QString& action) {
    return !Denies(GetUserRight(CurrentUserPosition, entry, action));
}

QString CheckLoggedInAccount(tolvane::Database& db) {
    const auto row = db.firstRow(
        QStringLiteral("SELECT UserName, Password, UserPosition FROM Users WHERE UserID = ?"),
        {CurrentUserId});
    // Nobody logged in holds no account either. Names, hashes and positions compare exactly:
    // a number handed on to a new account, or a name or password changed, is not the account
    // that logged in.
    const auto same = [&](int i, const QString& known) {
        return !tolvane::isNull(row->at(i)) && row->at(i).toString() == known;
    };
    // CurrentUserPosition and !row are tested before same, which dereferences row. This
    // short-circuit order keeps a missing row from being read.
    if (CurrentUserPosition.isEmpty() || !row || !same(0, loggedInName) ||
        !same(1, loggedInPasswordHash) || !same(2, CurrentUserPosition))
        throw accountChanged();
    return CurrentUserPosition;
}

bool HoldsRight(tolvane::Database& db, const QString& entry, const QString& action) {
    const QString position = CheckLoggedInAccount(db);
    return !Denies(GetUserRight(db, position, entry, action));
}

void RequireRight(tolvane::Database& db, const QString& entry, const QString& action,
                  const QString& refusal) {
    if (!HoldsRight(db, entry, action))
        throw tolvane::RuntimeError(tolvane::err::RightRefused, refusal,
                                    QStringLiteral("modVoucherModify"));
}

QColor ColorFromNumber(qint64 number) {
    // For example, 255 gives red 255, 65280 gives green 255 and 16711680 gives blue 255. Bits
    // above the third byte are dropped.
    return QColor(int(number & 0xff), int((number >> 8) & 0xff), int((number >> 16) & 0xff));
}

}  // namespace modVoucherModify
