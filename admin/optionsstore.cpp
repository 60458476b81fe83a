/*
 * Describes each Options field the settings window edits and converts between a stored value and
 * its control's state. It loads and saves the first Options row, along with the daily-summary time
 * held in the first VatJournal row. The field table is built once and read by every conversion,
 * load and save. A save re-reads the stored settings inside its transaction and merges each field
 * three ways: as loaded, as edited, and as now stored. It expects the loaded argument to be what
 * load() returned.
 */
#include "admin/optionsstore.h"

#include "core/dbmodule.h"
#include "core/editmerge.h"
#include "core/modvouchermodify.h"
#include "core/numbers.h"
#include "core/options.h"

namespace tolvane {

namespace {

// For example, numbered("Set ", {1, 2}) gives "Set 1", "Set 2".
QStringList numbered(const QString& prefix, std::initializer_list<int> numbers) {
    QStringList items;
    for (int n : numbers) items << prefix + QString::number(n);
    return items;
}

// For example, upTo("Set ", 3) gives "Set 1" to "Set 3"; a last below 1 gives an empty list.
QStringList upTo(const QString& prefix, int last) {
    QStringList items;
    for (int n = 1; n <= last; ++n) items << prefix + QString::number(n);
    return items;
}

QVector<OptionField> buildFields() {
    using K = OptionKind;
    auto flag = [](const char* name) {
        return OptionField{QString::fromLatin1(name), K::Flag, {}, {}};
    };
    auto text = [](const char* name) {
        return OptionField{QString::fromLatin1(name), K::Text, {}, {}};
    };
    auto number = [](const char* name) {
        return OptionField{QString::fromLatin1(name), K::Number, {}, {}};
    };
    // With no null item, a Null selects nothing.
    auto list = [](const char* name, const QStringList& items, const QString& nullItem = {}) {
        return OptionField{QString::fromLatin1(name), K::List, items, nullItem};
    };
    // Lists that keep their stored text when nothing is chosen.
    auto kept = [](const char* name, const QStringList& items) {
        // The fallback is empty and anyOtherFallsBack is false, so only stored text equal to an
        // item selects anything.
        return OptionField{QString::fromLatin1(name), K::List, items, {}, false, true};
    };

    // An empty prefix makes the items "1" to "12".
    const QStringList ports = upTo(QString(), 12);
    const QStringList automaticManual = {QStringLiteral("Automatic"), QStringLiteral("Manual")};
    const QStringList helpers = {QStringLiteral("----Select Helper-----"),
                                 QStringLiteral("Jaadugar"), QStringLiteral("Beautiful Girl"),
                                 QStringLiteral("Puppy"), QStringLiteral("King Don")};
    const QStringList dateMethods = {QStringLiteral("Use System Date"),
                                     QStringLiteral("Select Max Date"),
                                     QStringLiteral("Last Voucher Date")};
    const QStringList baudRates = {
        QStringLiteral("1200"),   QStringLiteral("9600"),   QStringLiteral("14400"),
        QStringLiteral("19200"),  QStringLiteral("28800"),  QStringLiteral("38400"),
        QStringLiteral("56000"),  QStringLiteral("57600"),  QStringLiteral("115200"),
        QStringLiteral("128000"), QStringLiteral("153600"), QStringLiteral("230400"),
        QStringLiteral("256000"), QStringLiteral("460800"), QStringLiteral("921600")};
    const QString set = QStringLiteral("Set ");

    // A Null, and any text no item equals, both select "Select Max Date".
    OptionField dateSelection =
        list("DateSelectionMethod", dateMethods, QStringLiteral("Select Max Date"));
    dateSelection.anyOtherFallsBack = true;

    // save() appends SET clauses in this order, and load() fills one control for every entry,
    // whether or not the window shows it.
    return {
        // In the order a save writes them. The window shows the weighbridge and SMS fields;
        // the milk-collection and accounting ones it only keeps.
        text("AllowRestrictedEntries"),
        kept("PrintWhat", {QStringLiteral("Name Wise"), QStringLiteral("Code Wise")}),
        kept("ClosingStockValuation", automaticManual),
        kept("BillFooter1", automaticManual),
        text("BillFooter2"),
        text("BillFooter3"),
        text("BillFooter4"),
        text("MaintainBillingDetails"),
        flag("AskForBillPrinting"),
        flag("OT1"),
        flag("OT2"),
        flag("OT3"),
        flag("OT4"),
        flag("OT5"),
        flag("OT6"),
        list("OT7", ports, QStringLiteral("1")),
        flag("OT8"),
        list("OT9", helpers, helpers.first()),
        text("PrintCompanyName"),
        flag("PartyLastPrice"),
        flag("OT16"),
        flag("OT17"),
        flag("OT18"),
        list("ItemValuationPrice",
             {QStringLiteral("SelfVal"), QStringLiteral("SalePrice"),
              QStringLiteral("PurchasePrice"), QStringLiteral("MRP"), QStringLiteral("Average"),
              QStringLiteral("MinimumSale"), QStringLiteral("FIFO")}),
        dateSelection,
        list("BuffaloMilkPurchaseSet",
             numbered(set, {1, 2, 3, 4, 5, 6, 7, 10, 12, 14, 15, 16, 21})),
        list("BuffaloMilkSaleSet", upTo(set, 7)),
        list("CowMilkPurchaseSet", upTo(set, 12) + numbered(set, {14, 15, 16, 21})),
        list("CowMilkSaleSet", upTo(set, 6)),
        list("VLCMilkPurchaseSet", upTo(set, 3)),
        list("VLCMilkSaleSet", upTo(set, 3)),
        number("DefaultSNFAddition"),
        number("DefaultSNFAdditionCow"),
        number("DefaultSNFAdditionVLC"),
        number("BFatMin"),
        number("BFatMax"),
        number("BFatInterval"),
        number("BSNFMin"),
        number("BSnfMax"),
        number("BSnfInterval"),
        number("CFatMin"),
        number("CFatMax"),
        number("CFatInterval"),
        number("CSNFMin"),
        number("CSNFMax"),
        number("CSNFInterval"),
        list("GetMilkRates", {QStringLiteral("Set Wise"), QStringLiteral("List Wise"),
                              QStringLiteral("Seperate"), QStringLiteral("Combined")}),
        flag("OT14"),
        list("OT15", {QStringLiteral("FAT/SNF"), QStringLiteral("FAT/CLR")},
             QStringLiteral("FAT/SNF")),
        number("ON1"),
        number("ON2"),
        list("OT10",
             {QStringLiteral("English"), QStringLiteral("Punjabi"), QStringLiteral("Hindi")}),
        number("ON3"),
        number("ON4"),
        flag("OT19"),
        flag("OT20"),
        list("OT21", ports, QStringLiteral("2")),
        flag("OT22"),
        text("OT11"),
        text("OT12"),
        text("OT13"),
        text("OT33"),
        OptionField{QStringLiteral("OT34"), K::TypedList, baudRates, QStringLiteral("9600")},
    };
}

// A number as its box shows it: the point as the separator whatever the locale, so that the
// save reads back the same number.
QString numberText(const QVariant& v) {
    // Doubles and integers go through NumberForm; any other type, such as text, shows as its
    // string.
    switch (v.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::LongLong:
        case QMetaType::Int:
            return NumberForm(v.toDouble());
        default:
            return v.toString();
    }
}

// The first row of a table, by the rowid, as the target of an UPDATE.
QString firstRowOf(const char* table) {
    // An empty table makes the subquery NULL, so the UPDATE matches no row.
    return QStringLiteral(" WHERE rowid = (SELECT MIN(rowid) FROM %1)").arg(QLatin1String(table));
}

}  // namespace

const QVector<OptionField>& OptionFields() {
    // Built on the first call only, and shared by every later call.
    static const QVector<OptionField> fields = buildFields();
    return fields;
}

const OptionField& OptionFieldNamed(const QString& name) {
    // A linear search matching the name exactly; an unknown name throws ItemNotFound.
    for (const OptionField& f : OptionFields())
        if (f.name == name) return f;
    throw RuntimeError(err::ItemNotFound, QStringLiteral("Item not found in this collection."),
                       QStringLiteral("Options"));
}

OptionControl ShownOption(const OptionField& field, const QVariant& stored) {
    OptionControl c;
    // A Null is read as empty text.
    const QString value = isNull(stored) ? QString() : stored.toString();
    switch (field.kind) {
        case OptionKind::Flag:
            c.ticked = IsYes(stored);
            break;
        case OptionKind::List:
            // The match is exact and case-sensitive, and a Null selects nothing here.
            c.item = isNull(stored) ? -1 : int(field.items.indexOf(value));
            // For OT7, a Null selects "1" (index 0), but a stored "13" stays at -1 because OT7
            // lacks anyOtherFallsBack. A fallback that is not among the items also gives -1.
            if (c.item < 0 && !field.fallback.isEmpty() &&
                (isNull(stored) || field.anyOtherFallsBack))
                c.item = int(field.items.indexOf(field.fallback));
            break;
        case OptionKind::TypedList:
            // For example, OT34 with Null or "" shows "9600".
            c.text = value.isEmpty() ? field.fallback : value;
            break;
        case OptionKind::Text:
            c.text = value;
            break;
        case OptionKind::Number:
            c.text = isNull(stored) ? QString() : numberText(stored);
            break;
    }
    return c;
}

std::optional<QVariant> StoredOption(const OptionField& field, const OptionControl& shown) {
    switch (field.kind) {
        case OptionKind::Flag:
            return QVariant(shown.ticked ? QStringLiteral("Y") : QStringLiteral("N"));
        case OptionKind::List:
            // An index outside the items counts as no choice.
            if (shown.item >= 0 && shown.item < field.items.size())
                return QVariant(field.items.at(shown.item));
            // None means the field gets no SET clause, so the stored value stays.
            if (field.keptUnselected) return std::nullopt;
            return QVariant(QString());
        case OptionKind::TypedList:
        case OptionKind::Text:
            return QVariant(shown.text);
        case OptionKind::Number:
            // Val turns the text into the number it starts with, or 0.
            return QVariant(Val(shown.text));
    }
    // Reached only by a kind outside the enum's listed values.
    return std::nullopt;
}

OptionsStore OptionsStore::company() {
    return OptionsStore(dbModule::Company());
}

namespace {

// An invalid time is stored as Null.
QVariant storedTime(const QDateTime& at) {
    return at.isValid() ? QVariant(dateTimeToStored(at)) : QVariant();
}

}  // namespace

SettingsRecord OptionsStore::load() {
    const auto row = FirstOptionsRow(db_);
    if (!row)
        throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."),
                           QStringLiteral("Options"));
    SettingsRecord s;
    for (const OptionField& f : OptionFields())
        s.fields.insert(f.name, ShownOption(f, row->value(f.name)));
    const QVariant at =
        db_.scalar(QStringLiteral("SELECT \"Date\" FROM VatJournal ORDER BY rowid LIMIT 1"));
    s.smsTime = storedToDateTime(at);
    return s;
}

std::optional<SettingsRecord> OptionsStore::save(const SettingsRecord& loaded,
                                                 const SettingsRecord& edited) {
    Transaction tx(db_);
    // Anyone logged in may change the settings, while their account is as it logged in.
    modVoucherModify::CheckLoggedInAccount(db_);
    // Re-read inside the transaction, so the merge compares against what is stored at the write.
    const SettingsRecord now = load();
    SettingsRecord result = edited;
    QStringList sets;
    Params values;
    for (const OptionField& f : OptionFields()) {
        const auto value = StoredOption(f, edited.fields.value(f.name));
        // All three are compared in their written form, so controls that write the same value
        // agree. For example, Number texts "1" and "1.0" both write 1.
        switch (mergeEdit(StoredOption(f, loaded.fields.value(f.name)), value,
                          StoredOption(f, now.fields.value(f.name)))) {
            case Merge::Conflict:
                // Returning before the commit leaves both tables unchanged.
                return std::nullopt;
            case Merge::Keep:
                // The result takes the value stored elsewhere, so it matches the database after
                // the save.
                result.fields.insert(f.name, now.fields.value(f.name));
                continue;
            case Merge::Write:
                break;
        }
        // A kept list with no item chosen adds nothing to the write.
        if (!value) continue;
        // Placeholders are appended in step with their values, so each bound value matches its
        // clause.
        sets << QStringLiteral("\"%1\" = ?").arg(f.name);
        values << *value;
    }
    // The time goes through the same three-way merge as the fields.
    QVariant at = storedTime(edited.smsTime);
    switch (mergeEdit(storedTime(loaded.smsTime), at, storedTime(now.smsTime))) {
        case Merge::Conflict:
            return std::nullopt;
        case Merge::Keep:
            result.smsTime = now.smsTime;
            // On Keep the current time is still written, which also supplies the row added below
            // when VatJournal is empty.
            at = storedTime(now.smsTime);
            break;
        case Merge::Write:
            break;
    }

    // load() found the row; every field may have been changed elsewhere alone.
    if (!sets.isEmpty())
        db_.execute(QStringLiteral("UPDATE Options SET ") + sets.join(QStringLiteral(", ")) +
                        firstRowOf("Options"),
                    values);
    // Zero rows updated means VatJournal has no row, so one is added holding the time.
    if (db_.execute(QStringLiteral("UPDATE VatJournal SET \"Date\" = ?") + firstRowOf("VatJournal"),
                    {at}) == 0)
        db_.addRow(QStringLiteral("VatJournal"), {{QStringLiteral("Date"), at}});
    // Nothing is committed until both tables have been written.
    tx.commit();
    return result;
}

}  // namespace tolvane
