#pragma once

#include "core/database.h"
#include "core/options.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace tolvane {

// The 23 fields a slip save writes, as the window's controls hold them. Numbers are the boxes'
// numeric values; texts are stored exactly as typed.
struct SlipRecord {
    double voucherId = 0;  // 0 for a slip not yet stored
    QString slipType;      // OT1: "Auto" or "Manual"
    QString grossTare;     // the kind of the weighing taken last
    double vchNo = 0;
    QDate fromDate;
    QDate toDate;
    QString fromTime;
    QString toTime;
    double grossWt = 0;
    double tareWt = 0;
    double bagsWt = 0;
    double netWt = 0;
    QString vehicleNo;
    QString supplierName;
    double bags = 0;
    double wpb = 0;
    QString itemName;
    QString buyerName;
    double firstCharges = 0;
    double secondCharges = 0;
    QString challanNo;   // PurchaseBillNo
    QString gatePassNo;  // GRRRNo
    bool operator==(const SlipRecord&) const = default;
};

// The ranges the slip's numbers must keep. Slip numbers are long integers; weights, counts and
// charges have at most 9 digits before the point and 3 after (charges 2), so that the slip's
// products and sums are stored exactly.
constexpr qint64 kMaxSlipNo = 2147483647;
constexpr int kAmountDigits = 9;
constexpr int kAmountDecimals = 3;
// Whether a box's numeric value is a whole number from 0 to kMaxSlipNo.
bool SlipNoFits(const QString& boxText);
// Charges are money: at most two decimals, the cents every slip, statement and summary shows.
constexpr int kChargeDecimals = 2;
// Whether a box's numeric value has at most kAmountDigits before the point and `decimals`
// after it; a number beyond any double does not.
bool AmountFits(const QString& boxText, int decimals = kAmountDecimals);

// Every query of the weigh slips: numbering, writing, deleting, the name lists, the tare
// pick-up and the settings they read. Works on one open connection.
class SlipStore {
public:
    explicit SlipStore(Database& db) : db_(db) {}
    // On the program's shared company connection (a run-time error when it is not open).
    static SlipStore company();

    // Highest slip number of the weigh slips plus 1 (halves to even), or 1 when there is none.
    // Automatic and manual slips share the one sequence. No number when that one would lie
    // outside 0 to kMaxSlipNo; highest then holds the stored number at fault.
    struct NextSlipNo {
        std::optional<qint64> number;
        double highest = 0;
    };
    NextSlipNo nextSlipNo();

    // Every save and delete below is made by the logged-in account, with the rights as stored
    // in its write transaction (see requireSlipRight): a save of a new slip needs Add, a
    // rewrite Modify and a delete Delete on the entry of the saving window's slip type (the
    // record's slipType; for a delete, windowSlipType) and, for a stored slip of another type,
    // on that type's entry too. A refusal throws err::AccountChanged or err::RightRefused and
    // writes nothing.

    // Numbers the slip (highest VoucherID of all vouchers plus 1) and adds it, both in one
    // immediate transaction, so two windows or programs never take the same identifier.
    // Returns the new VoucherID; on failure nothing is stored.
    qint64 addSlip(const SlipRecord& slip);
    // Adds a slip whose number was proposed (nextSlipNo) rather than typed. When another weigh
    // slip has stored that number by now, this one takes the next number (highest plus 1); the
    // check, that numbering and the insert are one write transaction, so no other window or
    // program can take the number in between. On failure nothing is stored.
    struct AddedSlip {
        qint64 voucherId = 0;
        double vchNo = 0;  // the slip number stored
        Row stored;        // the row as this save wrote it
    };
    AddedSlip addProposedSlip(const SlipRecord& slip);
    // Adds a slip whose number was typed. Unless secondOfNumber, a weigh slip that already
    // holds the number keeps it out: nothing is stored, and holder is the first such slip in
    // the slip order (its VehicleNo and FromDate). The check and the insert are one write
    // transaction, so no other window or program can store the number in between.
    struct TypedSlip {
        qint64 voucherId = 0;
        std::optional<Row> holder;
        std::optional<Row> stored;  // the row as this save wrote it; none when not stored
    };
    TypedSlip addTypedSlip(const SlipRecord& slip, bool secondOfNumber);
    // A save or delete of a stored slip that a window shows, given the row as the window read
    // it. It is made only while the stored row is still that row, every field a save writes as
    // it was read (a Null and its type's empty value count as the same, as the Null repairs make
    // one of the other); the check and the write are one immediate transaction, so no other
    // window or program can come between them. Otherwise nothing is written. now is the row as
    // stored afterwards: the one written, or the one another window or program made of it; none
    // once it is gone.
    struct ShownWrite {
        bool written = false;
        std::optional<Row> now;
        // A rewrite to a slip number another weigh slip holds: that slip, as addTypedSlip gives
        // it; nothing was written.
        std::optional<Row> holder;
    };
    // Rewrites the 23 fields of the shown slip's row. A slip number changed to one another weigh
    // slip holds is kept out unless secondOfNumber, as a typed number of a new slip is; the check
    // is part of the same transaction.
    ShownWrite rewriteShownSlip(const Row& shown, const SlipRecord& slip,
                                bool secondOfNumber = false);
    ShownWrite deleteShownSlip(const Row& shown, const QString& windowSlipType);
    // The slip a window shows again after its save of a shown slip was refused: the row as stored
    // now, with the window's entries put back in every field the window changed from the row as
    // it read it, wherever the stored row still holds what was read. Where both changed a field,
    // the stored value stands: it is the change the window was told of.
    static Row withEntries(const Row& shown, const SlipRecord& entries, const Row& now);
    // The shown slip's row as stored now (none once it is gone), and whether it is still the
    // row as read.
    struct ShownRead {
        bool same = false;
        std::optional<Row> now;
    };
    ShownRead shownSlipNow(const Row& shown);
    // The row with that VoucherID, whatever its kind; empty when there is none.
    Recordset slipById(double voucherId);
    std::optional<Row> storedSlip(const QVariant& voucherId);

    // ---- Rights ----
    // The rights entry that guards slips of a stored slip type, compared exactly: "Sales" for
    // "Auto", "Purchase" for "Manual"; empty for any other.
    static QString rightsEntryOf(const QString& slipType);
    // Whether the logged-in account, as stored now, may take the action (Add, Modify, Delete,
    // View, Print) in a window of windowSlipType on the stored slip, if any: it needs the right
    // on the window's entry and, for a slip of another known type, on that type's entry as
    // well, whichever window shows it. The rights are read as stored now, inside the caller's
    // transaction when one is open. Throws err::AccountChanged when the account is not the one
    // that logged in.
    bool holdsSlipRight(const QString& action, const QString& windowSlipType,
                        const std::optional<Row>& stored = std::nullopt);
    // The same, throwing err::RightRefused with a refusal that names the right when it is not
    // held.
    void requireSlipRight(const QString& action, const QString& windowSlipType,
                          const std::optional<Row>& stored = std::nullopt);
    // The slip types, other than the window's own, whose View right the logged-in account does
    // not hold as stored now: navigation and the pending slips pass over their slips. (Without
    // the window's own View right, the window shows no slip at all.)
    QStringList unseenTypes(const QString& windowSlipType);

    // The four self-completing lists: the distinct stored values, ascending.
    enum class NameList { Supplier, Buyer, Vehicle, Item };
    static QString nameListQuery(NameList list);

    // The tare of the latest voucher (highest VoucherID) of that vehicle with a non-zero tare,
    // of any kind; vehicle numbers compare without regard to case.
    std::optional<double> latestTare(const QString& vehicleNo);

    // The pending slip (gross or tare still 0) with that slip number whose latest weighing was
    // not of the kind now chosen; slips of either window count, but for those of the unseen
    // slip types (see unseenTypes).
    std::optional<double> pendingSlipId(double vchNo, const QString& chosenKind,
                                        const QStringList& unseen = {});
    // The pending slips whose latest weighing was not of the chosen kind and whose slip number
    // and vehicle number begin with the two patterns (see likeMatch), in slip-list order, but
    // for those of the unseen slip types. Rows carry VchNo, VehicleNo, SupplierName, GrossWt,
    // TareWt, FromDate and VoucherID.
    QVector<Row> pendingSlips(const QString& chosenKind, const QString& slipNoPattern,
                              const QString& vehiclePattern, const QStringList& unseen = {});

    // Navigation in the slip order: Date, then VchNo, then VoucherID, Null before any value.
    // From a slip, Previous and Next take the slip just before and just after it, First and Last
    // the first and the last slip, as long as they lie before or after it; without one, First
    // and Next take the first slip, Previous and Last the last. So the four buttons visit every
    // slip once, slips of one number included; slips of the unseen types are passed over. The
    // set holds that one slip, or nothing.
    enum class Step { First, Previous, Next, Last };
    // Where a slip stands in that order, as it was read.
    struct SlipPlace {
        QVariant date;
        QVariant vchNo;
        QVariant voucherId;
    };
    static SlipPlace placeOf(const Row& slip);
    Recordset stepSlip(Step step, const std::optional<SlipPlace>& from,
                       const QStringList& unseen = {});

    // The query texts of the three above (their plans matter at a million slips): the lookup
    // binds the slip number, the chosen kind and the unseen types, the list the chosen kind
    // and the unseen types. A step runs its queries in turn until one finds a slip.
    static QString pendingLookupQuery(const QStringList& unseen = {});
    static QString pendingListQuery(const QStringList& unseen = {});
    struct BoundQuery {
        QString sql;
        Params params;
    };
    static QVector<BoundQuery> stepQueries(Step step, const std::optional<SlipPlace>& from,
                                           const QStringList& unseen = {});

    // A stored value as the slip lists and boxes show it: numbers in plain decimal digits,
    // texts as they are, "" for Null.
    static QString valueText(const QVariant& v);
    // Whether text matches a pattern as the old Like did (see LikePattern): * any run of
    // characters, ? one character, # one digit, [list] one of a list; without regard to case.
    static bool likeMatch(const QString& text, const QString& pattern);

    // The one settings row; "No current record." when it is missing.
    ProgramOptions options();

private:
    static Fields fieldsOf(const SlipRecord& slip);
    // Adds the slip under the next VoucherID, checking no right.
    qint64 insertSlip(const SlipRecord& slip);
    // " AND ..." leaving out the slips of those types (compared exactly, as the stored type
    // decides); the types are bound in that order after the query's other values.
    static QString leavingOut(const QStringList& types);
    // The names of the fields a save writes, in its order.
    static const QStringList& slipFieldNames();
    // Whether the stored row still holds every field a save writes as the shown one held it.
    static bool stillShown(const Row& shown, const std::optional<Row>& now);
    // The first weigh slip in the slip order, other than the one with that VoucherID, that holds
    // the slip number: its VehicleNo and FromDate.
    std::optional<Row> numberHolder(double vchNo, const QVariant& except = {});
    Database& db_;
};

}  // namespace tolvane
