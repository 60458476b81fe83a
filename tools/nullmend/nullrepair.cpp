/*
 * Replaces the Null values in one table of an open database with a value derived from a
 * replacement text. RemoveNulls checks the typed table name and reads each field's declared type
 * and collation from the engine. It classes each field with KindOf and converts the text with
 * ReplacementFor. It then runs one UPDATE per field inside a single transaction.
 */
#include "tools/nullmend/nullrepair.h"

#include "core/numbers.h"

#include <sqlcipher/sqlite3.h>

#include <cmath>

namespace tolvane::nullmend {

FieldKind KindOf(const QString& declaredType, const QString& collation) {
    // The engine's own rules for a declared type's affinity, in its order.
    const QString t = declaredType.toUpper();
    // The checks run in this order, so a declared type like FLOATING POINT contains INT and
    // becomes Long, while DATETIME matches nothing until the last check and becomes Date.
    if (t.contains(QLatin1String("INT"))) return FieldKind::Long;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0
                   ? FieldKind::Date
                   : FieldKind::Other;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return FieldKind::Double;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldKind::Date;
    return FieldKind::Other;
}

QVariant ReplacementFor(FieldKind kind, const QString& replacement) {
    switch (kind) {
        case FieldKind::Long:
            // The number is rounded to a whole number for integer fields.
            return QVariant(qlonglong(RoundHalfEven(Val(replacement))));
        case FieldKind::Double:
            return QVariant(Val(replacement));
        case FieldKind::Date: {
            // Day numbers count from 30 December 1899; the fraction is the time of day.
            const double v = Val(replacement);
            // For example, 1.5 gives 31 December 1899 at 12:00. -1.25 truncates to -1 day and
            // keeps 0.25 as six hours forward, giving 29 December 1899 at 06:00.
            const double days = std::trunc(v);
            const qint64 ms = qRound64(std::fabs(v - days) * 86400000.0);
            const QDateTime dt(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0));
            return QVariant(dateTimeToStored(dt.addMSecs(ms)));
        }
        case FieldKind::Other:
            break;
    }
    return QVariant(replacement);
}

QString CheckedTable(Database& db, const QString& typed) {
    // The first name that matches in any letter case is returned; names beginning with sqlite_ are
    // skipped whatever their case.
    for (const QString& name : db.tableNames())
        if (!name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) &&
            name.compare(typed, Qt::CaseInsensitive) == 0)
            return name;
    throw RuntimeError(SQLITE_ERROR, QStringLiteral("no such table: %1").arg(typed),
                       QStringLiteral("Nullmend"));
}

QVector<Field> TableFields(Database& db, const QString& table) {
    QVector<Field> out;
    const QByteArray t = table.toUtf8();
    for (const QString& name : db.fieldNames(table)) {
        const QByteArray f = name.toUtf8();
        const char* type = nullptr;
        const char* collation = nullptr;
        // A field with no declared type comes back as a null type, which is read as empty and so
        // becomes Other; a missing collation is read as BINARY.
        const int rc =
            sqlite3_table_column_metadata(db.handle(), "main", t.constData(), f.constData(), &type,
                                          &collation, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw RuntimeError(rc, QString::fromUtf8(sqlite3_errmsg(db.handle())),
                               QStringLiteral("Nullmend"));
        out.push_back({name, KindOf(QString::fromUtf8(type ? type : ""),
                                    QString::fromUtf8(collation ? collation : "BINARY"))});
    }
    return out;
}

qint64 RemoveNulls(Database& db, const QString& typedTable, const QString& replacement) {
    const QString table = CheckedTable(db, typedTable);
    const QVector<Field> fields = TableFields(db, table);
    qint64 written = 0;
    // The commit comes only after every UPDATE has run, so a throw from any field skips it.
    Transaction tx(db);
    // The first field is never looked at, whatever it holds.
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QString f = quoteIdent(fields.at(i).name);
        // Each UPDATE touches only the rows still Null in that field, and its count is added to
        // the total. For fields ID, Name and Amount, two statements run, one for Name and one for
        // Amount.
        written += db.execute(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 IS NULL").arg(quoteIdent(table), f),
            {ReplacementFor(fields.at(i).kind, replacement)});
    }
    tx.commit();
    return written;
}

}  // namespace tolvane::nullmend
