#include "core/modvouchermodify.h"

#include "core/dbmodule.h"

namespace modVoucherModify {

QString CurrentUserPosition;
qint64 CurrentUserId = 0;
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
    if (!row) return QString(QLatin1String(""));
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
    const auto row = db.firstRow(QStringLiteral("SELECT UserPosition FROM Users WHERE UserID = ?"),
                                 {CurrentUserId});
    // Nobody logged in holds no account either.
    if (CurrentUserPosition.isEmpty() || !row || tolvane::isNull(row->at(0)) ||
        row->at(0).toString() != CurrentUserPosition)
        throw tolvane::RuntimeError(
            tolvane::err::AccountChanged,
            QStringLiteral("Your account was changed by another user: log in again."),
            QStringLiteral("modVoucherModify"));
    return row->at(0).toString();
}

QColor ColorFromNumber(qint64 number) {
    return QColor(int(number & 0xff), int((number >> 8) & 0xff), int((number >> 16) & 0xff));
}

}  // namespace modVoucherModify
