#include "slips/slipstore.h"

#include "core/dbmodule.h"
#include "core/numbers.h"

namespace tolvane {

namespace {
const QString kVoucher = QStringLiteral("Voucher");
const QString kVoucherId = QStringLiteral("VoucherID");
}  // namespace

SlipStore SlipStore::company() { return SlipStore(dbModule::Company()); }

qint64 SlipStore::nextSlipNo() {
    // The kind is a literal so that the partial index on weigh-slip numbers answers this.
    const QVariant max = db_.scalar(QStringLiteral(
        "SELECT MAX(VchNo) FROM Voucher WHERE TransactionType = 'Weight Slip'"));
    return isNull(max) ? 1 : RoundHalfEven(max.toDouble() + 1.0);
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

qint64 SlipStore::addSlip(const SlipRecord& slip) {
    // The identifier is taken and used under one write lock: max+1 and the insert cannot be
    // split by another connection's insert.
    return db_.addNumberedRow(kVoucher, kVoucherId, fieldsOf(slip));
}

void SlipStore::rewriteSlip(double voucherId, const SlipRecord& slip) {
    SlipRecord s = slip;
    s.voucherId = voucherId;
    db_.editRow(kVoucher, kVoucherId, voucherId, fieldsOf(s));
}

qint64 SlipStore::deleteSlip(double voucherId) {
    return db_.execute(QStringLiteral("DELETE FROM Voucher WHERE VoucherID = ?"), {voucherId});
}

Recordset SlipStore::slipById(double voucherId) {
    return db_.query(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?"), {voucherId});
}

QString SlipStore::nameListQuery(NameList list) {
    switch (list) {
    case NameList::Supplier:
        return QStringLiteral("SELECT DISTINCT SupplierName FROM Voucher "
                              "WHERE TransactionType = 'Weight Slip' ORDER BY SupplierName");
    case NameList::Buyer:
        return QStringLiteral("SELECT DISTINCT BuyerName FROM Voucher "
                              "WHERE TransactionType = 'Weight Slip' ORDER BY BuyerName");
    case NameList::Vehicle:
        return QStringLiteral("SELECT DISTINCT VehicleNo FROM Voucher "
                              "WHERE TransactionType = 'Weight Slip' ORDER BY VehicleNo");
    case NameList::Item:
        return QStringLiteral("SELECT DISTINCT ItemName FROM Voucher "
                              "WHERE TransactionType = 'Weight Slip' ORDER BY ItemName");
    }
    return {};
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

Row SlipStore::options() {
    const auto row = db_.firstRow(QStringLiteral("SELECT * FROM Options ORDER BY rowid"));
    if (!row)
        throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."),
                           QStringLiteral("Options"));
    return *row;
}

bool SlipStore::isYes(const QVariant& flag) {
    return !isNull(flag) && flag.toString() == QLatin1String("Y");
}

}  // namespace tolvane
