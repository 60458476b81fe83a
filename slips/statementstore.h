#pragma once

#include "core/database.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tolvane {

// The columns of the slip statement, in list order. Column 0 is the hidden identifier.
enum StatementColumn {
    colVoucherID,
    colFromDate,
    colToDate,
    colGrossTare,
    colVchNo,
    colGrossWt,
    colTareWt,
    colBagsWt,
    colNetWt,
    colBags,
    colWPB,
    colVehicleNo,
    colSupplierName,
    colItemName,
    colBuyerName,
    colFirstCharges,
    colSecondCharges,
    colFromTime,
    colToTime,
    colChallanNo,
    colGatePassNo,
    kStatementColumns
};

struct StatementColumnInfo {
    const char* header;
    int widthTwips;  // 1440 to the inch; 0 hides the column
    Qt::Alignment alignment;
    // For a number column, the widest value a slip's box takes, which the column shows whole.
    const char* widest = nullptr;
};
const StatementColumnInfo& statementColumn(int column);

enum class SlipTypeChoice { Both, Auto, Manual };

// What the statement's boxes ask for. Texts are taken as typed.
struct StatementFilter {
    QDate fromDate;
    QDate toDate;
    SlipTypeChoice type = SlipTypeChoice::Both;
    QString slipNo;  // empty for every number
    // Beginnings of the names, with the pattern characters * (any text), ? (any one
    // character), # (any one digit) and [list]; compared without regard to case.
    QString vehicleNo;
    QString supplierName;
    QString itemName;
    QString buyerName;
    bool pending = true;
    bool clear = true;
};

// The charges are money: sums of the listed slips' charges in cents (Cents), each slip's as
// its list row and its printed slip show it.
struct StatementTotals {
    qint64 slips = 0;
    double grossWt = 0;
    double tareWt = 0;
    double bagsWt = 0;
    double netWt = 0;
    double bags = 0;
    qint64 firstCents = 0;
    qint64 secondCents = 0;
    qint64 collectionCents = 0;
};

// One cell as a spreadsheet takes it.
struct StatementCell {
    enum Kind { Empty, Number, Date, Text } kind = Empty;
    double number = 0;
    QDate date;
    QString text;
    bool twoDecimals = false;  // the charges columns
};

// The listed slips of one run, held compactly so that a list of a million rows stays small:
// numbers and dates as values, texts as UTF-8 in one buffer. Values are formed for show only
// when asked for.
class StatementRows {
public:
    qint64 size() const { return qint64(slips_.size()); }
    bool isEmpty() const { return slips_.empty(); }
    double voucherId(qint64 row) const { return double(slips_[size_t(row)].voucherId); }
    // The cell as the list shows it: numbers in plain digits, charges in cents with two
    // decimals, dates as dd-MM-yyyy, Null as the empty text. A stored charge that is no money
    // (beyond the cents a number holds) shows as stored, like a text, and counts in no total.
    QString text(qint64 row, int column) const;
    // The cell as a value for the spreadsheet (columns 1 to 20).
    StatementCell cell(qint64 row, int column) const;
    const StatementTotals& totals() const { return totals_; }

    static constexpr quint32 kNullText = 0xFFFFFFFFu;
    static constexpr qint32 kNullDate = -1;
    static constexpr qint32 kOddDate = -2;  // stored text that is not a date

private:
    friend class StatementStore;
    enum { kNumbers = 9, kTexts = 9 };
    struct Slip {
        double numbers[kNumbers];  // NaN for Null and for a stored text; charges rounded to cents
        qint64 voucherId;
        qint32 fromDay;  // Julian day, or kNullDate / kOddDate
        qint32 toDay;
        quint32 texts[kTexts];  // offsets into text_, or kNullText
    };
    static int numberSlot(int column);
    static int textSlot(int column);
    QString textAt(quint32 offset) const;
    QString oddValue(qint64 row, int column) const;

    std::vector<Slip> slips_;
    std::vector<unsigned char> text_;
    // The rare stored values that do not fit their column's kind (a text in a number or date
    // field), by row * kStatementColumns + column.
    QHash<qint64, QString> odd_;
    StatementTotals totals_;
};

// The statement's query: weigh slips first weighed in a date range, of a type and slip number,
// ordered as the slip lists are; the name beginnings and the pending/clear choice are applied
// to the rows as they come, in one pass. Reads only; the query is finished before run()
// returns, so no read stays open.
class StatementStore {
public:
    explicit StatementStore(Database& db) : db_(db) {}
    static StatementStore company();

    // Called now and then while the rows are read: rows read so far, and the number expected,
    // the vouchers of any kind in the date range (so never fewer than the query returns; 0
    // when the range holds none).
    using Progress = std::function<void(qint64 done, qint64 expected)>;

    // Throws a run-time error for a slip number that is not a number, and for database errors.
    StatementRows run(const StatementFilter& filter, const Progress& progress = {});

    // The slip number box read strictly: digits with an optional sign, point and exponent,
    // blanks around them allowed. Empty when the text is anything else. (A box of blanks only
    // asks for no number at all.)
    static std::optional<double> parseSlipNo(const QString& text);

    // A slip is clear when both weights are non-zero, pending when it is not clear and either
    // weight is 0; a Null weight (NaN) beside a non-zero one makes it neither.
    enum class SlipState { Pending, Clear, Neither };
    static SlipState stateOf(double grossWt, double tareWt);
    static bool listed(SlipState state, bool pending, bool clear);

    // The query run() uses; wholeRange asks for a walk in slip order instead of a search by
    // date, which is faster when the range holds most of the slips.
    static QString sql(const StatementFilter& filter, bool withSlipNo, bool wholeRange);

private:
    Database& db_;
};

}  // namespace tolvane
