#pragma once

// Stored slips, rights and the windows that opening a slip leaves on screen, for the tests of
// opening, pending slips and navigation.
#include "tests/slips/slipfixture.h"

#include <QApplication>

namespace slipfixture {

// A complete stored weigh slip of the given type; fields may then be changed with setField.
inline Fields storedSlip(qint64 id, const QString& slipType, const QVariant& vchNo) {
    return {{"VoucherID", id},          {"TransactionType", "Weight Slip"},
            {"OT1", slipType},          {"GrossTare", "Tare"},
            {"VchNo", vchNo},           {"FromDate", "2024-03-01"},
            {"ToDate", "2024-03-02"},   {"FromTime", "08:10 AM"},
            {"ToTime", "04:20 PM"},     {"GrossWt", 15200.0},
            {"TareWt", 5200.0},         {"BagsWt", 25.0},
            {"NetWt", 9975.0},          {"VehicleNo", "KA01"},
            {"SupplierName", "Sunrise"}, {"Bags", 10.0},
            {"WPB", 2.5},               {"ItemName", "Wheat"},
            {"BuyerName", "Anand"},     {"FirstCharges", 30.0},
            {"SecondCharges", 12.5},    {"PurchaseBillNo", "CH"},
            {"GRRRNo", "GP"}};
}

inline void setField(Fields& fields, const QString& name, const QVariant& value) {
    for (auto& [n, v] : fields)
        if (n == name) {
            v = value;
            return;
        }
    fields.append({name, value});
}

// The logged-in account's position becomes "CLERK" with these five flags for the entry (Null
// allowed).
inline void grant(Database& db, const QString& entry, const QVariant& add, const QVariant& modify,
                  const QVariant& del, const QVariant& view, const QVariant& print) {
    db.addRow("UserProfile", {{"Position", "CLERK"}, {"Entry", entry}, {"Add", add},
                              {"Modify", modify}, {"Delete", del}, {"View", view},
                              {"Print", print}});
    holdPosition(db, "CLERK");
}

// The plan SQLite chooses for a query, one step a line.
inline QString planOf(Database& db, const QString& sql, const Params& params) {
    QString plan;
    db.forEach("EXPLAIN QUERY PLAN " + sql, params, [&](const Row& r) {
        plan += r.at(r.size() - 1).toString() + "\n";
        return true;
    });
    return plan;
}

// The slip windows shown on their own, as opening a slip without a main window leaves them.
inline QList<SlipForm*> openSlipWindows() {
    QList<SlipForm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<SlipForm*>(w)) out << f;
    return out;
}

// Deletes the windows opened on their own when the test ends; declare it after the Env and
// before any window the test holds itself.
struct OpenedWindows {
    ~OpenedWindows() { qDeleteAll(openSlipWindows()); }
};

}  // namespace slipfixture
