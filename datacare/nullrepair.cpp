/*
 * Builds one UPDATE per table in kPasses and runs them in order inside a single transaction. The
 * commit comes only after the last table, so an exception from the account check or any UPDATE
 * skips it.
 */
#include "datacare/nullrepair.h"

#include "core/modvouchermodify.h"

#include <QList>

namespace tolvane {

namespace {

enum class Kind {
    Text,       // Null becomes the replacement
    TextOrOne,  // Null or exactly "1" becomes the replacement
    Number,     // Null becomes 0
    Date,       // Null becomes the replacement only when that is a date
};

struct Field {
    const char* name;
    Kind kind;
};

struct Pass {
    const char* table;
    QList<Field> fields;
};

const QList<Pass> kPasses = {
    {"Voucher",
     {{"PurchaseBillNo", Kind::Text},
      {"PurchaseBillDate", Kind::Date},
      {"CashDetails1", Kind::Text},
      {"CashDetails2", Kind::Text},
      {"CashDetails3", Kind::Text},
      {"LongNarration", Kind::Text}}},
    {"Account",
     {{"Address", Kind::TextOrOne},
      {"City", Kind::TextOrOne},
      {"Address2", Kind::TextOrOne},
      {"State", Kind::TextOrOne},
      {"Phone", Kind::TextOrOne},
      {"ITPAN", Kind::TextOrOne},
      {"TinNo", Kind::TextOrOne},
      {"CSTNo", Kind::TextOrOne},
      {"TDSCategoryID", Kind::Number},
      {"TDSCategoryName", Kind::Text},
      {"PayeeID", Kind::Number},
      {"PayeeName", Kind::Text},
      {"HalfYearlyDR", Kind::Number},
      {"AnnualDR", Kind::Number}}},
    {"Items", {{"OT1", Kind::Text}}},
};

}  // namespace

void RemoveNulls(Database& db, const QString& replacement) {
    // Decided once, before the loop: a replacement that is no date drops the Date field from the
    // Voucher pass.
    const bool replacementIsDate = storedToDateTime(replacement).isValid();
    Transaction transaction(db);
    // The account is checked inside the transaction, before the first write.
    modVoucherModify::CheckLoggedInAccount(db);
    // One pass over each table: every field is tested on the row as it was read.
    for (const Pass& pass : kPasses) {
        QStringList sets, tests;
        Params values;
        for (const Field& f : pass.fields) {
            if (f.kind == Kind::Date && !replacementIsDate) continue;
            const QString column = quoteIdent(QString::fromLatin1(f.name));
            const QString test = f.kind == Kind::TextOrOne
                                     ? QStringLiteral("(%1 IS NULL OR %1 = '1')").arg(column)
                                     : QStringLiteral("%1 IS NULL").arg(column);
            // For City the set becomes "City = CASE WHEN (City IS NULL OR City = '1') THEN ? ELSE
            // City END". Each set adds one placeholder and one value in the same order, so the
            // parameters bind field by field.
            sets << QStringLiteral("%1 = CASE WHEN %2 THEN ? ELSE %1 END").arg(column, test);
            // A Number field gets 0 whatever the replacement is.
            values << (f.kind == Kind::Number ? QVariant(0) : QVariant(replacement));
            tests << test;
        }
        // The WHERE joins the same tests with OR, so only rows that have a field to change are
        // written. An Items row with OT1 set is left untouched. Each pass keeps at least one Text
        // field, so the SET list is never empty.
        db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                       .arg(QString::fromLatin1(pass.table), sets.join(QStringLiteral(", ")),
                            tests.join(QStringLiteral(" OR "))),
                   values);
    }
    transaction.commit();
}

}  // namespace tolvane
