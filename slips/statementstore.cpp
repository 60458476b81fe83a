/*
 * Reads the weigh slips of a date range from the database in one pass and packs the listed ones
 * into StatementRows. run() first counts the range. It then picks a query that either searches by
 * date or walks slip order when the range holds more than half the table. For each row it applies
 * the name filters and the pending/clear choice, then stores numbers as doubles, dates as Julian
 * days and texts as length-prefixed UTF-8 in one byte buffer. Values of the wrong kind go into a
 * side hash. Totals are summed along the way, the charges in whole cents, and text() and cell()
 * later decode a row for the list and the spreadsheet.
 */
#include "slips/statementstore.h"

#include "slips/likepattern.h"
#include "slips/weighing.h"

#include "core/dbmodule.h"
#include "core/numbers.h"

#include <sqlcipher/sqlite3.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace tolvane {

namespace {

const QString kSource = QStringLiteral("StatementStore");
// Stands for Null, and for a stored value that is no number, in a slip's number slots. std::isnan
// tells it apart, since NaN never compares equal to anything.
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// The widest numbers the slip boxes take: 9 digits and 3 decimals, a net weight negative (which
// is also wider than any charge shown in cents), slip numbers up to the largest long integer.
constexpr const char* kWidestAmount = "-999999999.999";
constexpr const char* kWidestSlipNo = "2147483647";

// One entry per StatementColumn, in enum order, so the enum value indexes it directly. Column 0
// has width 0, which hides it.
const StatementColumnInfo kColumns[kStatementColumns] = {
    {"VoucherID", 0, kLeft},
    {"Arr. Dt.", 1300, kCentre},
    {"Out Dt.", 1300, kLeft},
    {"Gr/Tare", 1000, kLeft},
    {"Slip No.", 1000, kCentre, kWidestSlipNo},
    {"Gross Wt.", 1200, kRight, kWidestAmount},
    {"Tare Wt.", 1200, kRight, kWidestAmount},
    {"Bags Wt.", 1200, kRight, kWidestAmount},
    {"Net Wt", 1200, kRight, kWidestAmount},
    {"Bags", 1200, kRight, kWidestAmount},
    {"WPB", 1000, kRight, kWidestAmount},
    {"Vehicle No", 1440, kLeft},
    {"Supplier", 1440, kLeft},
    {"Item", 1500, kRight},
    {"Buyer", 1500, kLeft},
    {"1st Charges", 1500, kRight, kWidestAmount},
    {"2nd Charges", 1500, kRight, kWidestAmount},
    {"Arr. Time", 1200, kLeft},
    {"Out Time", 1200, kLeft},
    {"Challan No.", 1500, kLeft},
    {"Gate Pass No.", 1500, kLeft},
};

// The query's columns, in list order.
const char* const kSelect =
    "SELECT VoucherID, FromDate, ToDate, GrossTare, VchNo, GrossWt, TareWt, BagsWt, NetWt, Bags, "
    "WPB, VehicleNo, SupplierName, ItemName, BuyerName, FirstCharges, SecondCharges, FromTime, "
    "ToTime, PurchaseBillNo, GRRRNo FROM Voucher";

}  // namespace

namespace {

// A stored date "yyyy-MM-dd[ hh:mm:ss]" as a Julian day; kOddDate for any other text.
qint32 storedDay(const unsigned char* s, int n) {
    // Only the fixed shape is checked byte by byte: ten characters, or ten followed by a space and
    // anything, with the time part never read. A month 13 passes the shape test, but QDate rejects
    // it and the result is kOddDate.
    constexpr qint32 odd = StatementRows::kOddDate;
    auto digit = [&](int i) { return s[i] >= '0' && s[i] <= '9'; };
    if (n < 10 || (n > 10 && s[10] != ' ')) return odd;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!digit(i)) return odd;
    if (s[4] != '-' || s[7] != '-') return odd;
    const int y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
    const int m = (s[5] - '0') * 10 + (s[6] - '0');
    const int d = (s[8] - '0') * 10 + (s[9] - '0');
    const QDate date(y, m, d);
    // Valid QDates here have years 1 to 9999, whose Julian days are positive, so they never
    // collide with kNullDate (-1) or kOddDate (-2).
    return date.isValid() ? qint32(date.toJulianDay()) : odd;
}

// One name box: the typed beginning followed by *. Null never matches. Plain ASCII text, the
// usual case, is compared on the stored bytes without decoding them.
class NameFilter {
public:
    // The pattern always gets a trailing *, so the typed text only has to match the start of the
    // name.
    explicit NameFilter(const QString& typed) : pattern_(typed + QLatin1Char('*')) {
        static const QRegularExpression special(QStringLiteral("[*?#\\[]"));
        bool ascii = true;
        for (QChar c : typed)
            if (c.unicode() >= 128) ascii = false;
        if (typed.isEmpty()) {
            mode_ = AnyValue;
        } else if (ascii && !typed.contains(special)) {
            mode_ = AsciiPrefix;
            prefix_ = typed.toLatin1().toLower();
        } else {
            mode_ = Pattern;
        }
    }

    bool matches(const unsigned char* bytes, int n) const {
        // Checked before the mode, so even an empty box drops a slip whose name is Null.
        if (!bytes) return false;
        switch (mode_) {
        case AnyValue: return true;
        case AsciiPrefix: {
            // A stored name shorter than the prefix cannot start with it, and this test also keeps
            // the loop within the n bytes.
            if (n < prefix_.size()) return false;
            for (qsizetype i = 0; i < prefix_.size(); ++i) {
                unsigned char c = bytes[i];
                // Bytes of multi-byte UTF-8 characters are 128 or more, so they never equal an
                // ASCII prefix byte.
                if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
                if (c != static_cast<unsigned char>(prefix_[i])) return false;
            }
            return true;
        }
        case Pattern:
            // Non-ASCII or wildcard text falls back to decoding the UTF-8 and matching the whole
            // pattern.
            return pattern_.matches(
                QString::fromUtf8(reinterpret_cast<const char*>(bytes), n));
        }
        return false;
    }

private:
    enum Mode { AnyValue, AsciiPrefix, Pattern } mode_ = AnyValue;
    QByteArray prefix_;
    LikePattern pattern_;
};

// Gives 0 when the query returns no row. For max() over an empty table SQLite returns a Null,
// which sqlite3_column_int64 also reads as 0.
qint64 scalarOf(Database& db, const QString& sql, const Params& params) {
    Statement s(db, sql, params);
    return s.step() ? sqlite3_column_int64(s.handle(), 0) : 0;
}

// Seven bits per byte, low bits first, with the high bit set on every byte but the last. For 300,
// the low seven bits are 44, which with the high bit gives 0xAC, then 300 >> 7 = 2 gives 0x02.
// textAt() reads the same form back.
void appendLength(std::vector<unsigned char>& out, quint32 n) {
    while (n >= 0x80) {
        out.push_back(static_cast<unsigned char>((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<unsigned char>(n));
}

}  // namespace

// There is no bounds check, so column must be 0 to kStatementColumns - 1.
const StatementColumnInfo& statementColumn(int column) { return kColumns[column]; }

// ---- StatementRows ----

int StatementRows::numberSlot(int column) {
    // The index of a list column in Slip::numbers, or -1 for a column not held as a number. The
    // order must match numberColumns in run().
    switch (column) {
    case colVchNo: return 0;
    case colGrossWt: return 1;
    case colTareWt: return 2;
    case colBagsWt: return 3;
    case colNetWt: return 4;
    case colBags: return 5;
    case colWPB: return 6;
    case colFirstCharges: return 7;
    case colSecondCharges: return 8;
    default: return -1;
    }
}

// The index in Slip::texts, or -1; the order must match textColumns in run().
int StatementRows::textSlot(int column) {
    switch (column) {
    case colGrossTare: return 0;
    case colVehicleNo: return 1;
    case colSupplierName: return 2;
    case colItemName: return 3;
    case colBuyerName: return 4;
    case colFromTime: return 5;
    case colToTime: return 6;
    case colChallanNo: return 7;
    case colGatePassNo: return 8;
    default: return -1;
    }
}

// The offset points at the length prefix written by appendLength, and the text's bytes follow it.
QString StatementRows::textAt(quint32 offset) const {
    if (offset == kNullText) return QString();
    const unsigned char* p = text_.data() + offset;
    quint32 n = 0;
    int shift = 0;
    while (*p & 0x80) {
        n |= quint32(*p++ & 0x7F) << shift;
        shift += 7;
    }
    n |= quint32(*p++) << shift;
    return QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(n));
}

QString StatementRows::oddValue(qint64 row, int column) const {
    // Most runs have no odd values, so this skips the hash lookup. A missing key gives an empty
    // text, which is how Null shows.
    if (odd_.isEmpty()) return QString();
    return odd_.value(row * kStatementColumns + column);
}

QString StatementRows::text(qint64 row, int column) const {
    // row is not checked and must be below size().
    const Slip& s = slips_[size_t(row)];
    if (column == colVoucherID) return QString::number(s.voucherId);
    if (column == colFromDate || column == colToDate) {
        const qint32 day = column == colFromDate ? s.fromDay : s.toDay;
        // A day of 0 or more is a real date. kNullDate shows as empty and kOddDate shows as the
        // stored text kept in odd_.
        if (day >= 0) return QDate::fromJulianDay(day).toString(QStringLiteral("dd-MM-yyyy"));
        return day == kOddDate ? oddValue(row, column) : QString();
    }
    if (const int n = numberSlot(column); n >= 0) {
        const double v = s.numbers[n];
        // NaN covers both Null and an odd value. For Null no entry was kept, so oddValue() gives
        // the empty text.
        if (std::isnan(v)) return oddValue(row, column);
        if (column == colFirstCharges || column == colSecondCharges) return TwoDecimals(v);
        return NumberForm(v);
    }
    if (const int t = textSlot(column); t >= 0) return textAt(s.texts[t]);
    return QString();
}

// Unlike text(), column 0 falls through to the end and comes back Empty.
StatementCell StatementRows::cell(qint64 row, int column) const {
    StatementCell c;
    const Slip& s = slips_[size_t(row)];
    if (column == colFromDate || column == colToDate) {
        const qint32 day = column == colFromDate ? s.fromDay : s.toDay;
        if (day >= 0) {
            c.kind = StatementCell::Date;
            c.date = QDate::fromJulianDay(day);
        } else if (day == kOddDate) {
            c.kind = StatementCell::Text;
            c.text = oddValue(row, column);
        }
        return c;
    }
    if (const int n = numberSlot(column); n >= 0) {
        const double v = s.numbers[n];
        if (std::isnan(v)) {
            // The key is tested rather than just read, so a Null number stays an Empty cell
            // instead of becoming an empty Text cell.
            if (odd_.contains(row * kStatementColumns + column)) {
                c.kind = StatementCell::Text;
                c.text = oddValue(row, column);
            }
        } else {
            c.kind = StatementCell::Number;
            c.number = v;
            c.twoDecimals = column == colFirstCharges || column == colSecondCharges;
        }
        return c;
    }
    // A Null text gives an Empty cell, where text() gives an empty string.
    if (const int t = textSlot(column); t >= 0 && s.texts[t] != kNullText) {
        c.kind = StatementCell::Text;
        c.text = textAt(s.texts[t]);
    }
    return c;
}

// ---- StatementStore ----

StatementStore StatementStore::company() { return StatementStore(dbModule::Company()); }

std::optional<double> StatementStore::parseSlipNo(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    // The pattern alone decides which forms pass. A value too large for a double, such as 1e400,
    // is then refused by the ok flag or the finiteness test.
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

StatementStore::SlipState StatementStore::stateOf(double grossWt, double tareWt) {
    const bool grossZero = grossWt == 0, tareZero = tareWt == 0;  // NaN is never 0
    // Gross 5000 with tare 0 is Pending. Gross 0 with tare Null is Pending. Gross 5000 with tare
    // Null, or both Null, is Neither.
    if (!std::isnan(grossWt) && !std::isnan(tareWt) && !grossZero && !tareZero)
        return SlipState::Clear;
    return grossZero || tareZero ? SlipState::Pending : SlipState::Neither;
}

bool StatementStore::listed(SlipState state, bool pending, bool clear) {
    // Both boxes alike lists Pending and Clear slips only. Pending alone lists Pending and Neither
    // slips, and clear alone lists Clear and Neither slips.
    if (pending == clear) return state != SlipState::Neither;
    return pending ? state != SlipState::Clear : state != SlipState::Pending;
}

QString StatementStore::sql(const StatementFilter& filter, bool withSlipNo, bool wholeRange) {
    // The kind of voucher is a literal so that the partial slip indexes apply; every value from
    // the boxes is bound. "+FromDate" keeps the planner off the date index, so that it walks the
    // slip order index without sorting.
    QString s = QString::fromLatin1(kSelect);
    s += wholeRange ? QStringLiteral(" WHERE +FromDate BETWEEN ? AND ?")
                    : QStringLiteral(" WHERE FromDate BETWEEN ? AND ?");
    s += QStringLiteral(" AND TransactionType = 'Weight Slip'");
    // The placeholders run in the order run() binds them: the two range bounds, then the type when
    // it is not Both, then the slip number.
    if (filter.type != SlipTypeChoice::Both) s += QStringLiteral(" AND OT1 = ?");
    if (withSlipNo) s += QStringLiteral(" AND VchNo = ?");
    s += QStringLiteral(" ORDER BY \"Date\", VchNo, VoucherID");
    return s;
}

StatementRows StatementStore::run(const StatementFilter& filter, const Progress& progress) {
    std::optional<double> slipNo;
    // A box of blanks asks for every number. Any other text must parse, or error 13 is thrown
    // before any query runs.
    if (!filter.slipNo.trimmed().isEmpty()) {
        slipNo = parseSlipNo(filter.slipNo);
        if (!slipNo)
            throw RuntimeError(13,
                               QStringLiteral("Type mismatch: the slip number \"%1\" is not a number.")
                                   .arg(filter.slipNo),
                               kSource);
    }
    // The whole of the To day, also for a first weighing stored with its time of day.
    const Params range = {dateToStored(filter.fromDate),
                          dateToStored(filter.toDate) + QStringLiteral(" 23:59:59")};
    StatementRows out;

    // The date index alone counts the range: the progress bar's measure, and how much of the
    // table the range holds (identifiers are numbered densely, so the highest tells the size).
    const qint64 inRange = scalarOf(
        db_, QStringLiteral("SELECT count(*) FROM Voucher WHERE FromDate BETWEEN ? AND ?"), range);
    // An empty range returns rows with zero totals and reports progress as 0 of 0.
    if (inRange == 0) {
        if (progress) progress(0, 0);
        return out;
    }
    const qint64 highestId = scalarOf(db_, QStringLiteral("SELECT max(VoucherID) FROM Voucher"), {});
    // With 60,000 vouchers in range and a highest identifier of 100,000, 120,000 > 100,000, so the
    // slip-order walk is used. A slip number always takes the date-index form.
    const bool wholeRange = !slipNo && inRange * 2 > highestId;

    // Bound in the placeholder order that sql() writes.
    Params values = range;
    if (filter.type == SlipTypeChoice::Auto) values << QStringLiteral("Auto");
    if (filter.type == SlipTypeChoice::Manual) values << QStringLiteral("Manual");
    if (slipNo) values << *slipNo;
    // Held in an optional so that it can be reset below, which finishes the read before the totals
    // are filled.
    std::optional<Statement> stmt;
    stmt.emplace(db_, sql(filter, slipNo.has_value(), wholeRange), values);
    sqlite3_stmt* st = stmt->handle();

    const NameFilter names[4] = {NameFilter(filter.vehicleNo), NameFilter(filter.supplierName),
                                 NameFilter(filter.itemName), NameFilter(filter.buyerName)};
    const int nameColumns[4] = {colVehicleNo, colSupplierName, colItemName, colBuyerName};
    // The order must match numberSlot(). The totals below read sums[1] to sums[5] as gross, tare,
    // bags weight, net and bags.
    static const int numberColumns[StatementRows::kNumbers] = {
        colVchNo, colGrossWt, colTareWt, colBagsWt, colNetWt, colBags, colWPB, colFirstCharges,
        colSecondCharges};
    static const int textColumns[StatementRows::kTexts] = {
        colGrossTare, colVehicleNo, colSupplierName, colItemName, colBuyerName, colFromTime,
        colToTime, colChallanNo, colGatePassNo};

    // inRange counts vouchers of every kind, so it is never fewer than the rows kept. The text
    // buffer starts at 96 bytes a row.
    out.slips_.reserve(size_t(inRange));
    out.text_.reserve(size_t(inRange) * 96);
    long double sums[StatementRows::kNumbers] = {};
    qint64 firstCents = 0, secondCents = 0;
    qint64 done = 0;
    // Reports at most every 1024 rows, or about 200 times over a larger range: 1,000,000 in range
    // gives a step of 5,000.
    const qint64 step = std::max<qint64>(1024, inRange / 200);
    if (progress) progress(0, inRange);
    // The row's values are read through sqlite3_value: one lock of the connection per column
    // instead of one per call. Safe here, as the connection is used by this thread only.
    sqlite3_value* v[kStatementColumns];
    auto bytesOf = [&v](int c) { return sqlite3_value_text(v[c]); };  // nullptr for Null
    auto lengthOf = [&v](int c) { return sqlite3_value_bytes(v[c]); };
    auto numberOf = [&v](int c) {
        const int type = sqlite3_value_type(v[c]);
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT ? sqlite3_value_double(v[c]) : kNull;
    };
    while (stmt->step()) {
        ++done;
        // max() keeps the expected count at least equal to done.
        if (progress && done % step == 0) progress(done, std::max(done, inRange));
        // The values are fetched once per row and stay valid only until the next step.
        for (int c = 0; c < kStatementColumns; ++c) v[c] = sqlite3_column_value(st, c);

        bool keep = true;
        // The name filters run first and stop at the first miss, so a dropped row is never decoded
        // further.
        for (int i = 0; i < 4 && keep; ++i) {
            const int c = nameColumns[i];
            const unsigned char* bytes = bytesOf(c);
            keep = names[i].matches(bytes, lengthOf(c));
        }
        const SlipState state = stateOf(numberOf(colGrossWt), numberOf(colTareWt));
        if (!keep || !listed(state, filter.pending, filter.clear)) continue;

        // The row's index is taken before the slip is added, for odd_ keys.
        const qint64 row = qint64(out.slips_.size());
        StatementRows::Slip& s = out.slips_.emplace_back();
        s.voucherId = sqlite3_value_int64(v[colVoucherID]);
        // The stored text goes under row * kStatementColumns + column: row 3, column 5 is key 68.
        auto keepOdd = [&](int c) {
            out.odd_.insert(row * kStatementColumns + c,
                            QString::fromUtf8(reinterpret_cast<const char*>(bytesOf(c)), lengthOf(c)));
        };
        for (int i = 0; i < StatementRows::kNumbers; ++i) {
            const int c = numberColumns[i];
            const int type = sqlite3_value_type(v[c]);
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                s.numbers[i] = sqlite3_value_double(v[c]);
                // For a pending slip, the net weight shown is whatever StoredNetWeight gives from
                // the three weights and the stored net value.
                if (c == colNetWt && state == SlipState::Pending)
                    s.numbers[i] = StoredNetWeight(numberOf(colGrossWt), numberOf(colTareWt),
                                                   numberOf(colBagsWt), s.numbers[i]);
                if (c == colFirstCharges || c == colSecondCharges) {
                    // Money: the amount in cents that the slip printed, totalled in cents.
                    const std::optional<qint64> cents = Cents(s.numbers[i]);
                    // A charge that Cents cannot turn into whole cents keeps its stored text,
                    // shows as that text, and is left out of both totals. The continue skips the
                    // summing.
                    if (!cents) {
                        s.numbers[i] = kNull;
                        keepOdd(c);
                        continue;
                    }
                    s.numbers[i] = CentsAmount(*cents);
                    qint64& total = c == colFirstCharges ? firstCents : secondCents;
                    // The running cents total is checked for overflow on each slip and fails with
                    // error 6.
                    if (__builtin_add_overflow(total, *cents, &total))
                        throw RuntimeError(6, QStringLiteral("Overflow"), kSource);
                } else {
                    // Sums are kept in long double while rows are read, then narrowed to double
                    // for the totals.
                    sums[i] += s.numbers[i];
                }
            } else {
                s.numbers[i] = kNull;
                // A Null leaves NaN with no odd entry. Any other non-number value keeps its text
                // form.
                if (type != SQLITE_NULL) keepOdd(c);
            }
        }
        for (int c : {int(colFromDate), int(colToDate)}) {
            qint32 day = StatementRows::kNullDate;
            // Only a non-Null value is parsed, and a failed parse keeps the stored text.
            if (sqlite3_value_type(v[c]) != SQLITE_NULL) {
                day = storedDay(bytesOf(c), lengthOf(c));
                if (day == StatementRows::kOddDate) keepOdd(c);
            }
            (c == colFromDate ? s.fromDay : s.toDay) = day;
        }
        for (int i = 0; i < StatementRows::kTexts; ++i) {
            const int c = textColumns[i];
            const unsigned char* bytes = bytesOf(c);
            if (!bytes) {
                s.texts[i] = StatementRows::kNullText;
                continue;
            }
            const quint32 n = quint32(lengthOf(c));
            // Offsets are 32-bit and kNullText is reserved, so the buffer must stay below it. The
            // 8 bytes cover the length prefix, at most 5 bytes, and the check comes before
            // anything is added.
            if (out.text_.size() + n + 8 >= StatementRows::kNullText)
                throw RuntimeError(7, QStringLiteral("Out of memory"), kSource);
            s.texts[i] = quint32(out.text_.size());
            appendLength(out.text_, n);
            out.text_.insert(out.text_.end(), bytes, bytes + n);
        }
    }
    stmt.reset();
    // Space is freed only when the capacity exceeds twice the use plus slack. 100,000 reserved for
    // 20,000 kept rows is shrunk, since 100,000 > 44,096.
    if (out.slips_.capacity() > 2 * out.slips_.size() + 4096) out.slips_.shrink_to_fit();
    if (out.text_.capacity() > 2 * out.text_.size() + 65536) out.text_.shrink_to_fit();
    // The final report is done of done, even when done is below inRange.
    if (progress) progress(done, done);

    StatementTotals& t = out.totals_;
    t.slips = out.size();
    t.grossWt = double(sums[1]);
    t.tareWt = double(sums[2]);
    t.bagsWt = double(sums[3]);
    t.netWt = double(sums[4]);
    t.bags = double(sums[5]);
    t.firstCents = firstCents;
    t.secondCents = secondCents;
    // The collection is the first plus the second charges, checked for overflow like each total.
    if (__builtin_add_overflow(firstCents, secondCents, &t.collectionCents))
        throw RuntimeError(6, QStringLiteral("Overflow"), kSource);
    return out;
}

}  // namespace tolvane
