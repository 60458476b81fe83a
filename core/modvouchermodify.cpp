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
    const auto row = dbModule::Company().firstRow(
        QStringLiteral("SELECT * FROM UserProfile WHERE Position = ? AND Entry = ?"),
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

QColor ColorFromNumber(qint64 number) {
    return QColor(int(number & 0xff), int((number >> 8) & 0xff), int((number >> 16) & 0xff));
}

}  // namespace modVoucherModify
