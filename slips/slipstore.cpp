#include "slips/slipstore.h"

#include "slips/likepattern.h"

#include "core/dbmodule.h"
#include "core/modvouchermodify.h"
#include "core/numbers.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {
const QString kVoucher = QStringLiteral("Voucher");
const QString kVoucherId = QStringLiteral("VoucherID");
const QString kAuto = QStringLiteral("Auto");
const QString kManual = QStringLiteral("Manual");

// The stored slip type, exactly as stored; empty for none.
QString slipTypeOf(const std::optional<Row>& slip) {
    if (!slip) return {};
    const QVariant& type = slip->value(QStringLiteral("OT1"));
    return isNull(type) ? QString() : type.toString();
}

// The refusal of a right on the window's own slips, or on the slips of another type.
QString refusalOf(const QString& action, const QString& otherType) {
    const QString slips = otherType == kAuto     ? QStringLiteral("automatic slips")
                          : otherType == kManual ? QStringLiteral("manual slips")
                                                 : QStringLiteral("slips");
    if (action == QLatin1String("Add"))
        return QStringLiteral("You are not allowed to add new slips.");
    if (action == QLatin1String("Modify"))
        return QStringLiteral("You are not allowed to change saved %1.").arg(slips);
    if (action == QLatin1String("Delete"))
        return QStringLiteral("You are not allowed to delete %1.").arg(slips);
    if (action == QLatin1String("Print"))
        return QStringLiteral("You are not allowed to print %1.").arg(slips);
    return QStringLiteral("You are not allowed to see %1.").arg(slips);
}
}  // namespace

SlipStore SlipStore::company() { return SlipStore(dbModule::Company()); }

bool SlipNoFits(const QString& boxText) {
    try {
        const double v = Val(boxText);
        return v >= 0 && v <= double(kMaxSlipNo) && v == std::floor(v);
    } catch (const RuntimeError&) {
        return false;  // beyond any double
    }
}

bool AmountFits(const QString& boxText, int decimals) {
    try {
        return FitsDigits(Val(boxText), kAmountDigits, decimals);
    } catch (const RuntimeError&) {
        return false;
    }
}

SlipStore::NextSlipNo SlipStore::nextSlipNo() {
    // The kind is a literal so that the partial index on weigh-slip numbers answers this.
    const QVariant max = db_.scalar(QStringLiteral(
        "SELECT MAX(VchNo) FROM Voucher WHERE TransactionType = 'Weight Slip'"));
    if (isNull(max)) return {1, 0};
    const double highest = max.toDouble();
    // A stored number beyond the range (typed in elsewhere, or stored before the range was
    // kept) proposes nothing rather than failing every new slip.
    const double next = std::nearbyint(highest + 1.0);
    if (!(next >= 0 && next <= double(kMaxSlipNo))) return {std::nullopt, highest};
    return {qint64(next), highest};
}

Fields SlipStore::fieldsOf(const SlipRecord& s) {
    // The order is the one every save writes.
    return {
        {QStringLiteral("VoucherID"), s.voucherId},
        {QStringLiteral("TransactionType"), QStringLiteral("Weight Slip")},
        {QStringLiteral("OT1"), s.slipType},
        {QStringLiteral("GrossTare"), s.grossTare},
        {QStringLiteral("VchNo"), s.vchNo},
        {QStringLiteral("FromDate"), s.fromDate},
        {QStringLiteral("ToDate"), s.toDate},
        {QStringLiteral("FromTime"), s.fromTime},
        {QStringLiteral("ToTime"), s.toTime},
        {QStringLiteral("GrossWt"), s.grossWt},
        {QStringLiteral("TareWt"), s.tareWt},
        {QStringLiteral("BagsWt"), s.bagsWt},
        {QStringLiteral("NetWt"), s.netWt},
        {QStringLiteral("VehicleNo"), s.vehicleNo},
        {QStringLiteral("SupplierName"), s.supplierName},
        {QStringLiteral("Bags"), s.bags},
        {QStringLiteral("WPB"), s.wpb},
        {QStringLiteral("ItemName"), s.itemName},
        {QStringLiteral("BuyerName"), s.buyerName},
        {QStringLiteral("FirstCharges"), s.firstCharges},
        {QStringLiteral("SecondCharges"), s.secondCharges},
        {QStringLiteral("PurchaseBillNo"), s.challanNo},
        {QStringLiteral("GRRRNo"), s.gatePassNo},
    };
}

qint64 SlipStore::insertSlip(const SlipRecord& slip) {
    // The identifier is taken and used under one write lock: max+1 and the insert cannot be
    // split by another connection's insert.
    return db_.addNumberedRow(kVoucher, kVoucherId, fieldsOf(slip));
}

qint64 SlipStore::addSlip(const SlipRecord& slip) {
    Transaction tx(db_);
    requireSlipRight(QStringLiteral("Add"), slip.slipType);
    const qint64 id = insertSlip(slip);
    tx.commit();
    return id;
}

SlipStore::AddedSlip SlipStore::addProposedSlip(const SlipRecord& slip) {
    Transaction tx(db_);
    requireSlipRight(QStringLiteral("Add"), slip.slipType);
    SlipRecord s = slip;
    // The kind is a literal so that the partial index on weigh-slip numbers answers this.
    if (db_.hasRow(QStringLiteral("SELECT 1 FROM Voucher WHERE TransactionType = 'Weight Slip' "
                                  "AND VchNo = ?"),
                   {s.vchNo})) {
        const NextSlipNo next = nextSlipNo();
        if (!next.number)
            throw RuntimeError(6, QStringLiteral("Slip No. %1 is taken, and the next one would "
                                                 "lie outside 0 to %2.")
                                      .arg(NumberForm(s.vchNo))
                                      .arg(kMaxSlipNo));
        s.vchNo = double(*next.number);
    }
    const qint64 id = insertSlip(s);
    std::optional<Row> stored = storedSlip(id);
    tx.commit();
    return {id, s.vchNo, std::move(*stored)};
}

std::optional<Row> SlipStore::numberHolder(double vchNo, const QVariant& except) {
    // The kind is a literal so that the partial index on weigh-slip numbers answers this.
    return db_.firstRow(
        QStringLiteral("SELECT VehicleNo, FromDate FROM Voucher WHERE TransactionType = "
                       "'Weight Slip' AND VchNo = ? AND VoucherID IS NOT ? "
                       "ORDER BY \"Date\", VoucherID LIMIT 1"),
        {vchNo, except});
}

SlipStore::TypedSlip SlipStore::addTypedSlip(const SlipRecord& slip, bool secondOfNumber) {
    Transaction tx(db_);
    requireSlipRight(QStringLiteral("Add"), slip.slipType);
    if (!secondOfNumber) {
        std::optional<Row> holder = numberHolder(slip.vchNo);
        if (holder) return {0, std::move(holder)};
    }
    const qint64 id = insertSlip(slip);
    std::optional<Row> stored = storedSlip(id);
    tx.commit();
    return {id, std::nullopt, std::move(stored)};
}

namespace {

// Whether a window's entry for a field is the value stored there, as the window showed it: a
// number by its value, a date by its day, a text exactly; Null as the empty text or 0.
bool sameAsStored(const QVariant& entry, const QVariant& stored) {
    switch (entry.metaType().id()) {
        case QMetaType::QDate:
            return storedToDateTime(stored).date() == entry.toDate();
        case QMetaType::Double:
            if (isNull(stored)) return entry.toDouble() == 0;
            switch (stored.metaType().id()) {
                case QMetaType::Double:
                case QMetaType::LongLong:
                case QMetaType::Int:
                    return stored.toDouble() == entry.toDouble();
                default:
                    return false;
            }
        default:
            if (isNull(stored)) return entry.toString().isEmpty();
            return stored.metaType().id() == QMetaType::QString &&
                   stored.toString() == entry.toString();
    }
}

// An entry as a stored row holds it: a date as its stored text.
QVariant asStored(const QVariant& entry) {
    if (entry.metaType().id() == QMetaType::QDate) return dateToStored(entry.toDate());
    return entry;
}

}  // namespace

const QStringList& SlipStore::slipFieldNames() {
    static const QStringList names = [] {
        QStringList out;
        for (const auto& [name, value] : fieldsOf(SlipRecord{})) out << name;
        return out;
    }();
    return names;
}

bool SlipStore::stillShown(const Row& shown, const std::optional<Row>& now) {
    if (!now) return false;
    // Only what a save writes, which is what a window shows: the fields of other kinds of
    // vouchers and the slip order's Date are no window's, and the repairs fill them in.
    for (const QString& name : slipFieldNames())
        if (!sameStoredValue(shown.value(name), now->value(name))) return false;
    return true;
}

Row SlipStore::withEntries(const Row& shown, const SlipRecord& entries, const Row& now) {
    QVector<QVariant> values;
    values.reserve(now.size());
    for (int i = 0; i < now.size(); ++i) values << now.at(i);
    for (const auto& [name, entry] : fieldsOf(entries)) {
        const QVariant& read = shown.value(name);
        if (sameAsStored(entry, read) || !sameStoredValue(read, now.value(name))) continue;
        values[now.indexOf(name)] = asStored(entry);
    }
    return Row(std::make_shared<const QStringList>(now.names()), std::move(values));
}

SlipStore::ShownWrite SlipStore::rewriteShownSlip(const Row& shown, const SlipRecord& slip,
                                                  bool secondOfNumber) {
    const QVariant& id = shown.value(kVoucherId);
    Transaction tx(db_);
    std::optional<Row> now = storedSlip(id);
    // A completion or correction changes the slip as stored, of whichever type it is.
    requireSlipRight(QStringLiteral("Modify"), slip.slipType, now);
    if (!stillShown(shown, now)) return {false, now, std::nullopt};
    // A number changed to another slip's asks as a new slip's does; one kept is the slip's own.
    if (!secondOfNumber &&
        !sameAsStored(QVariant(slip.vchNo), shown.value(QStringLiteral("VchNo"))))
        if (std::optional<Row> holder = numberHolder(slip.vchNo, id))
            return {false, now, std::move(holder)};
    SlipRecord s = slip;
    s.voucherId = id.toDouble();
    db_.editRow(kVoucher, kVoucherId, id, fieldsOf(s));
    now = storedSlip(id);
    tx.commit();
    return {true, now, std::nullopt};
}

SlipStore::ShownWrite SlipStore::deleteShownSlip(const Row& shown, const QString& windowSlipType) {
    const QVariant& id = shown.value(kVoucherId);
    Transaction tx(db_);
    const std::optional<Row> now = storedSlip(id);
    requireSlipRight(QStringLiteral("Delete"), windowSlipType, now);
    if (!stillShown(shown, now)) return {false, now, std::nullopt};
    db_.execute(QStringLiteral("DELETE FROM Voucher WHERE VoucherID = ?"), {id});
    tx.commit();
    return {true, std::nullopt, std::nullopt};
}

SlipStore::ShownRead SlipStore::shownSlipNow(const Row& shown) {
    std::optional<Row> now = storedSlip(shown.value(kVoucherId));
    const bool same = stillShown(shown, now);
    return {same, std::move(now)};
}

Recordset SlipStore::slipById(double voucherId) {
    return db_.query(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?"), {voucherId});
}

std::optional<Row> SlipStore::storedSlip(const QVariant& voucherId) {
    return db_.firstRow(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?"), {voucherId});
}

QString SlipStore::rightsEntryOf(const QString& slipType) {
    if (slipType == kAuto) return QStringLiteral("Sales");
    if (slipType == kManual) return QStringLiteral("Purchase");
    return {};
}

bool SlipStore::holdsSlipRight(const QString& action, const QString& windowSlipType,
                               const std::optional<Row>& stored) {
    const QString own = rightsEntryOf(windowSlipType);
    if (!modVoucherModify::HoldsRight(db_, own, action)) return false;
    const QString other = rightsEntryOf(slipTypeOf(stored));
    return other.isEmpty() || other == own || modVoucherModify::HoldsRight(db_, other, action);
}

void SlipStore::requireSlipRight(const QString& action, const QString& windowSlipType,
                                 const std::optional<Row>& stored) {
    const QString own = rightsEntryOf(windowSlipType);
    modVoucherModify::RequireRight(db_, own, action, refusalOf(action, QString()));
    const QString storedType = slipTypeOf(stored);
    const QString other = rightsEntryOf(storedType);
    if (!other.isEmpty() && other != own)
        modVoucherModify::RequireRight(db_, other, action, refusalOf(action, storedType));
}

QStringList SlipStore::unseenTypes(const QString& windowSlipType) {
    using namespace modVoucherModify;
    // Read even when no other type is left: a session whose account is gone sees no slip.
    const QString position = CheckLoggedInAccount(db_);
    QStringList unseen;
    for (const QString& type : {kAuto, kManual})
        if (type != windowSlipType &&
            Denies(GetUserRight(db_, position, rightsEntryOf(type), QStringLiteral("View"))))
            unseen << type;
    return unseen;
}

QString SlipStore::leavingOut(const QStringList& types) {
    if (types.isEmpty()) return {};
    QStringList marks;
    for (qsizetype i = 0; i < types.size(); ++i) marks << QStringLiteral("?");
    // A slip of no known type (Null, or another text) is the window's own to show.
    return QStringLiteral(" AND (OT1 IS NULL OR OT1 COLLATE BINARY NOT IN (%1))")
        .arg(marks.join(QStringLiteral(", ")));
}

QString SlipStore::nameListQuery(NameList list) {
    QString column;
    switch (list) {
    case NameList::Supplier: column = QStringLiteral("SupplierName"); break;
    case NameList::Buyer: column = QStringLiteral("BuyerName"); break;
    case NameList::Vehicle: column = QStringLiteral("VehicleNo"); break;
    case NameList::Item: column = QStringLiteral("ItemName"); break;
    }
    // The distinct names in order, found by stepping from one name to the next along the
    // column's index: a few thousand seeks instead of reading every slip, which matters once
    // the table holds years of slips. Names compare case-blind, as the column does.
    return QStringLiteral(
               "WITH RECURSIVE names(n) AS ("
               " SELECT (SELECT %1 FROM Voucher WHERE TransactionType = 'Weight Slip'"
               " AND %1 IS NOT NULL ORDER BY %1 LIMIT 1)"
               " UNION ALL"
               " SELECT (SELECT %1 FROM Voucher WHERE TransactionType = 'Weight Slip'"
               " AND %1 > names.n ORDER BY %1 LIMIT 1) FROM names WHERE names.n IS NOT NULL)"
               " SELECT n AS %1 FROM names WHERE n IS NOT NULL")
        .arg(column);
}

std::optional<double> SlipStore::latestTare(const QString& vehicleNo) {
    // VehicleNo compares case-blind by its column collation, which also lets its index serve.
    const QVariant tare = db_.scalar(
        QStringLiteral("SELECT TareWt FROM Voucher WHERE TareWt <> 0 AND VehicleNo = ? "
                       "ORDER BY VoucherID DESC LIMIT 1"),
        {vehicleNo});
    if (isNull(tare)) return std::nullopt;
    return tare.toDouble();
}

QString SlipStore::pendingLookupQuery(const QStringList& unseen) {
    // "(GrossWt = 0 OR TareWt = 0)" is written as the pending index states it, so that the few
    // pending rows are searched instead of every slip.
    return QStringLiteral(
               "SELECT VoucherID FROM Voucher WHERE VchNo = ? AND GrossTare <> ? "
               "AND (GrossWt = 0 OR TareWt = 0)") +
           leavingOut(unseen) + QStringLiteral(" ORDER BY \"Date\", VchNo LIMIT 1");
}

QString SlipStore::pendingListQuery(const QStringList& unseen) {
    return QStringLiteral(
               "SELECT VchNo, VehicleNo, SupplierName, GrossWt, TareWt, FromDate, "
               "VoucherID FROM Voucher WHERE GrossTare <> ? "
               "AND (GrossWt = 0 OR TareWt = 0)") +
           leavingOut(unseen) + QStringLiteral(" ORDER BY \"Date\", VchNo");
}

SlipStore::SlipPlace SlipStore::placeOf(const Row& slip) {
    return {slip.value(QStringLiteral("Date")), slip.value(QStringLiteral("VchNo")),
            slip.value(QStringLiteral("VoucherID"))};
}

QVector<SlipStore::BoundQuery> SlipStore::stepQueries(Step step,
                                                      const std::optional<SlipPlace>& from,
                                                      const QStringList& unseen) {
    // The slips before and after a place, each as parts that follow one another in the slip
    // order, so that every part is one seek along the slip-order index. Null sorts first and
    // matches no comparison, so it gets parts of its own.
    struct Part {
        QString where;
        Params params;
    };
    QVector<Part> before, after;
    if (from) {
        const QVariant& d = from->date;
        const QVariant& v = from->vchNo;
        const QString sameDate = QStringLiteral("\"Date\" IS ? AND ");
        if (!isNull(d)) {
            before << Part{QStringLiteral("\"Date\" IS NULL"), {}}
                   << Part{QStringLiteral("\"Date\" < ?"), {d}};
        }
        if (!isNull(v)) {
            before << Part{sameDate + QStringLiteral("VchNo IS NULL"), {d}}
                   << Part{sameDate + QStringLiteral("VchNo < ?"), {d, v}};
        }
        before << Part{sameDate + QStringLiteral("VchNo IS ? AND VoucherID < ?"),
                       {d, v, from->voucherId}};
        after << Part{sameDate + QStringLiteral("VchNo IS ? AND VoucherID > ?"),
                      {d, v, from->voucherId}};
        after << (isNull(v) ? Part{sameDate + QStringLiteral("VchNo IS NOT NULL"), {d}}
                            : Part{sameDate + QStringLiteral("VchNo > ?"), {d, v}});
        // The column holds text, so every date sorts at or above the empty text; stated so,
        // the index seeks past the slips without a date instead of reading them all.
        after << (isNull(d) ? Part{QStringLiteral("\"Date\" >= ''"), {}}
                            : Part{QStringLiteral("\"Date\" > ?"), {d}});
    } else {
        before << Part{};
        after << Part{};
    }
    const bool forward = step == Step::First || step == Step::Next;
    QVector<Part> parts = (step == Step::First || step == Step::Previous) ? before : after;
    if (!forward) std::reverse(parts.begin(), parts.end());
    const QString dir = forward ? QString() : QStringLiteral(" DESC");
    QVector<BoundQuery> queries;
    for (const Part& p : std::as_const(parts)) {
        // The kind is a literal so that the slip-order index (partial on it) serves the order.
        QString sql = QStringLiteral("SELECT * FROM Voucher WHERE TransactionType = 'Weight Slip'");
        if (!p.where.isEmpty()) sql += QStringLiteral(" AND ") + p.where;
        sql += leavingOut(unseen);
        sql += QStringLiteral(" ORDER BY \"Date\"") + dir + QStringLiteral(", VchNo") + dir +
               QStringLiteral(", VoucherID") + dir + QStringLiteral(" LIMIT 1");
        Params params = p.params;
        for (const QString& type : unseen) params << type;
        queries << BoundQuery{sql, params};
    }
    return queries;
}

std::optional<double> SlipStore::pendingSlipId(double vchNo, const QString& chosenKind,
                                               const QStringList& unseen) {
    Params params{vchNo, chosenKind};
    for (const QString& type : unseen) params << type;
    const QVariant id = db_.scalar(pendingLookupQuery(unseen), params);
    if (isNull(id)) return std::nullopt;
    return id.toDouble();
}

QVector<Row> SlipStore::pendingSlips(const QString& chosenKind, const QString& slipNoPattern,
                                     const QString& vehiclePattern, const QStringList& unseen) {
    // The typed patterns never reach the SQL: the pending rows are few, and are matched here.
    const QString slipNoPrefix = slipNoPattern + QLatin1Char('*');
    const QString vehiclePrefix = vehiclePattern + QLatin1Char('*');
    QVector<Row> rows;
    Params params{chosenKind};
    for (const QString& type : unseen) params << type;
    db_.forEach(pendingListQuery(unseen), params, [&](const Row& r) {
        const QVariant& vchNo = r.value(QStringLiteral("VchNo"));
        const QVariant& vehicle = r.value(QStringLiteral("VehicleNo"));
        // A field without a value matches no pattern, not even the empty one.
        if (!isNull(vchNo) && !isNull(vehicle) && likeMatch(valueText(vchNo), slipNoPrefix) &&
            likeMatch(vehicle.toString(), vehiclePrefix))
            rows << r;
        return true;
    });
    return rows;
}

Recordset SlipStore::stepSlip(Step step, const std::optional<SlipPlace>& from,
                              const QStringList& unseen) {
    Recordset found;
    for (const BoundQuery& q : stepQueries(step, from, unseen)) {
        found = db_.query(q.sql, q.params);
        if (!found.eof()) break;
    }
    return found;
}

QString SlipStore::valueText(const QVariant& v) {
    if (isNull(v)) return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int: return NumberForm(v.toDouble());
    default: return v.toString();
    }
}

bool SlipStore::likeMatch(const QString& text, const QString& pattern) {
    return LikePattern(pattern).matches(text);
}

ProgramOptions SlipStore::options() {
    return ReadOptions(db_);
}

}  // namespace tolvane
