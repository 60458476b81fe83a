#pragma once

#include "core/database.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace tolvane::nullmend {

// What a Null field receives follows the field's kind: dates and numbers the numeric value of
// the replacement text, every other field the text itself.
enum class FieldKind { Date, Double, Long, Other };

struct Field {
    QString name;
    FieldKind kind;
};

// The kind of a field from its declared type and collation. Dates are declared TEXT with the
// binary collation (ISO text that sorts as written); other texts compare case-blind.
FieldKind KindOf(const QString& declaredType, const QString& collation);

// The value a Null field of the kind receives: the number the replacement text begins with (0
// when none; for a date, that many days after 30 December 1899), or else the text itself.
QVariant ReplacementFor(FieldKind kind, const QString& replacement);

// The table's name as the database spells it, for a name typed in any letter case. Anything
// but a table of the database (the engine's own included) is refused with "no such table".
QString CheckedTable(Database& db, const QString& typed);

// The table's fields in their declared order, with their kinds.
QVector<Field> TableFields(Database& db, const QString& table);

// Writes the replacement into every Null field but the first of every row of the typed table,
// in one transaction: on any error nothing is written. Returns the number of values written,
// so a second run returns 0.
qint64 RemoveNulls(Database& db, const QString& typedTable, const QString& replacement);

}  // namespace tolvane::nullmend
