// The slip statement: what each filter lists, the pending/clear choice, the totals, the list's
// columns, the progress bar, opening a listed slip, the refresh on coming back to the window,
// and the export read back from the written workbook.
#include "core/forms.h"
#include "slips/documentopener.h"
#include "slips/frmmilkpurchaseregister.h"
#include "tests/slips/fakexdgopen.h"
#include "tests/slips/slipfixture.h"
#include "tests/slips/xlsxreader.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>

#include <algorithm>

using namespace tolvane;
using namespace slipfixture;

namespace {

// Both date pickers start on this day and the first listing uses it, so each test that places a
// slip on kToday expects it in the opening list; typedRange moves the clock away from it instead.
const QDate kToday(2024, 3, 5);  // the fixture's clock

// A complete weigh slip first weighed on the given day; changes replace single fields.
Fields slip(qint64 id, qint64 vchNo, const QVariant& fromDate, const Fields& changes = {}) {
    // Fields is an ordered list of name and value pairs. The defaults make a clear Auto slip whose
    // net follows from its weights: 12500 gross − 4500 tare − 50 bags weight = 7950.
    Fields f = {{"VoucherID", id},
                {"TransactionType", "Weight Slip"},
                {"OT1", "Auto"},
                {"GrossTare", "Gross"},
                {"VchNo", vchNo},
                {"FromDate", fromDate},
                {"ToDate", fromDate},
                {"FromTime", "09:15 AM"},
                {"ToTime", "09:40 AM"},
                {"GrossWt", 12500.0},
                {"TareWt", 4500.0},
                {"BagsWt", 50.0},
                {"NetWt", 7950.0},
                {"VehicleNo", "MH12AB1234"},
                {"SupplierName", "Patil Agro"},
                {"Bags", 100.0},
                {"WPB", 0.5},
                {"ItemName", "Cotton"},
                {"BuyerName", "Deshmukh Brothers"},
                {"FirstCharges", 100.0},
                {"SecondCharges", 50.0},
                {"PurchaseBillNo", "CH-1"},
                {"GRRRNo", "GP-1"}};
    // Only names already in the list are replaced, so a change naming a field not listed here is
    // dropped without notice. When two changes name the same field, the later one wins.
    for (const auto& [name, value] : changes)
        for (auto& [n, v] : f)
            if (n == name) v = value;
    return f;
}

// Records what the export would open instead of starting a program.
class RecordingOpener : public DocumentOpener {
public:
    // Registration lasts exactly as long as the object. Declared as a local, it stops any export
    // in that test from starting a real program, and the destructor unregisters it so no later
    // test reaches a destroyed opener.
    RecordingOpener() { setDocumentOpener(this); }
    ~RecordingOpener() override { setDocumentOpener(nullptr); }
    // Answers true at once and on the same call, so the export goes on as if a program had taken
    // the file.
    void open(const QString& path, std::function<void(bool)> answer) override {
        opened << path;
        answer(true);
    }
    // The paths handed to open, in the order of the calls; an empty list means the export never
    // got as far as opening.
    QStringList opened;
};

using Window = frmMilkPurchaseRegister;

// The list's number columns: slip number, weights, bags, weight per bag and charges.
const QList<int> numbers = {colVchNo, colGrossWt, colTareWt,       colBagsWt,       colNetWt,
                            colBags,  colWPB,     colFirstCharges, colSecondCharges};

// A new statement window, shown and active: its first activation lists the day's slips.
std::unique_ptr<Window> openStatement() {
    // The window is shown and activated before it is returned, because the tests read its first
    // listing. qFatal stops the whole run, since no later check means anything without that
    // listing.
    auto w = std::make_unique<Window>();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) qFatal("statement not active");
    return w;
}

// The lookups go by object name, so they find the window's controls only while those names match.
QTableView* list(QWidget* w) { return child<QTableView>(w, "lv1"); }
QCheckBox* check(QWidget* w, const char* name) { return child<QCheckBox>(w, name); }
QDateEdit* picker(QWidget* w, const char* name) { return child<QDateEdit>(w, name); }

// One column of every listed row, as the list shows it.
QStringList column(QWidget* w, int c) {
    QStringList out;
    const QAbstractItemModel* m = list(w)->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
    return out;
}
QStringList slipNos(QWidget* w) { return column(w, colVchNo); }

// The nine read-only boxes in order: count, gross, tare, bags weight, net, bags, first charges,
// second charges and both charges together, as totalsOfListedSlips spells out.
QStringList totals(QWidget* w) {
    QStringList out;
    for (int i = 1; i <= 9; ++i) out << box(w, qPrintable(QString("txtV%1").arg(i)))->text();
    return out;
}
// The boxes after a run that listed nothing: a count of zero and eight sums with two decimals.
const QStringList kNoTotals = {"0", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};

// Pressing O.K. is the only way these tests re-list on demand; changing a picker or box does not
// list by itself.
void runStatement(QWidget* w) { click(button(w, "cmdOK")); }

// The From picker is set before the To picker. Neither change lists anything until runStatement.
void setRange(QWidget* w, const QDate& from, const QDate& to) {
    picker(w, "dtpFromDate")->setDate(from);
    picker(w, "dtpToDate")->setDate(to);
}

// Chooses a type item by keys, as the operator would.
void chooseType(QWidget* w, int item) {
    // Home first, so the count of Down presses is the item's index: 0 is ---Both---, 1 lists only
    // Auto slips and 2 only Manual, as the filters rows show. If the combo ends elsewhere, for
    // example because it has fewer items, the run stops.
    QComboBox* c = combo(w, "cboType");
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Home);
    for (int i = 0; i < item; ++i) QTest::keyClick(c, Qt::Key_Down);
    if (c->currentIndex() != item) qFatal("type item %d not chosen", item);
}

// The slip windows shown on their own, as opening a slip without a main window leaves them.
QList<SlipForm*> slipWindows() {
    // With no MDI area set, an opened slip window is a top-level widget, so scanning the top-level
    // widgets finds each one.
    QList<SlipForm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<SlipForm*>(w)) out << f;
    return out;
}

// Clicks the middle of the row's slip-number cell, which selects that row as the operator would.
void selectRow(QTableView* v, int row) {
    const QRect cell = v->visualRect(v->model()->index(row, colVchNo));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell.center());
}

// Slips for the filter table, all but one around the fixture's day.
void addFilterSlips(Database& db) {
    // Six of these nine are listed over 4 to 6 March: VchNo 11, 12, 13, 15, 18 and 120. Slips 14
    // (no vehicle), 16 (no buyer) and 17 (a sales voucher) are never listed.
    addVoucher(db, slip(1, 11, QDate(2024, 3, 4)));
    addVoucher(db, slip(2, 12, kToday,
                        {{"OT1", "Manual"}, {"VehicleNo", "MH14CD5678"},
                         {"SupplierName", "Shree Ganesh Traders"}, {"ItemName", "Wheat"},
                         {"BuyerName", "Jai Hind Oil Mills"}}));
    // Stored with its time of day: still a slip of that day.
    addVoucher(db, slip(3, 13, QDateTime(kToday, QTime(14, 30)),
                        {{"VehicleNo", "KA25EF0001"}, {"SupplierName", "patel & sons"},
                         {"ItemName", "Soyabean"}, {"BuyerName", "Om Sai"}}));
    // VchNo 120 starts with the digits of 12, so the "slip 12" rows show that a slip number
    // matches exactly and not as a prefix. It is also the one slip of the next day.
    addVoucher(db, slip(4, 120, QDate(2024, 3, 6),
                        {{"VehicleNo", "MH12ZZ9999"}, {"ItemName", "Cotton Seed"}}));
    // A Null vehicle keeps this slip out of every listing, even the one with all filters empty.
    addVoucher(db, slip(5, 14, kToday, {{"VehicleNo", QVariant()}}));
    addVoucher(db, slip(6, 15, kToday,
                        {{"OT1", "Manual"}, {"VehicleNo", "GJ05XY4321"},
                         {"SupplierName", "O'Brien [Exports]"}, {"ItemName", "*Special*"}}));
    // A Null buyer leaves this slip out the same way.
    addVoucher(db, slip(7, 16, kToday, {{"BuyerName", QVariant()}}));
    // Only Weight Slip vouchers are listed, whatever the date.
    addVoucher(db, slip(8, 17, kToday, {{"TransactionType", "Sales Invoice"}}));
    // An empty supplier is still listed, but a supplier pattern needing a first character, such as
    // [!p], cannot match it.
    addVoucher(db, slip(9, 18, kToday, {{"OT1", "Manual"}, {"SupplierName", ""}}));
}

// An MDI area standing in for the main window: windows open inside it while it lives.
struct MainArea {
    // Windows passed to ShowForm open inside this area while it is registered. The destructor
    // unregisters it, so later tests see top-level windows again.
    QMdiArea area;
    MainArea() {
        area.resize(1400, 900);
        area.show();
        SetMdiArea(&area);
    }
    ~MainArea() { SetMdiArea(nullptr); }
};

}  // namespace

// Each slot builds its own Env, its own slips and a new statement window, so no test depends on
// another's data. Data-driven slots pair with their _data rows by name.
class tst_Statement : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all slots, so every window in the run finds its themed icons through the
    // same search path and theme.
    void initTestCase() {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << "/usr/share/icons");
        QIcon::setThemeName("breeze");
    }

    // Slips one day either side of kToday check that the opening listing covers that day alone.
    void opensOnTheDaysSlips() {
        Env env;
        addVoucher(env.db(), slip(1, 7, kToday.addDays(-1)));
        addVoucher(env.db(), slip(2, 8, kToday));
        addVoucher(env.db(), slip(3, 9, kToday.addDays(1)));
        auto w = openStatement();
        QCOMPARE(w->windowTitle(), QString("STATEMENT"));
        QCOMPARE(picker(w.get(), "dtpFromDate")->date(), kToday);
        QCOMPARE(picker(w.get(), "dtpToDate")->date(), kToday);
        QCOMPARE(picker(w.get(), "dtpFromDate")->displayFormat(), QString("dd-MM-yyyy"));
        QCOMPARE(combo(w.get(), "cboType")->currentText(), QString("---Both---"));
        QVERIFY(check(w.get(), "chkPending")->isChecked());
        QVERIFY(check(w.get(), "chkClear")->isChecked());
        // QTRY because the listing comes with the window's activation, which may arrive after
        // openStatement returns.
        QTRY_COMPARE(slipNos(w.get()), QStringList{"8"});
        QCOMPARE(totals(w.get())[0], QString("1"));
        QVERIFY(child<QProgressBar>(w.get(), "ProgressBar1")->isHidden());
        // A normal first listing asks nothing of the operator.
        QCOMPARE(env.prompts.asked().size(), 0);
        for (const char* name : {"txtSearch", "txtSearch1", "txtSearch2", "txtSearch3", "txtSearch4"})
            QCOMPARE(box(w.get(), name)->maxLength(), 50);

        // Changing a filter lists nothing by itself; O.K. does.
        setRange(w.get(), kToday.addDays(-1), kToday.addDays(1));
        // The wider range is set, but the old list stands until O.K. is pressed.
        QCOMPARE(slipNos(w.get()), QStringList{"8"});
        runStatement(w.get());
        // With the range 4 to 6 March, the slips of both end days are listed, so the range
        // includes its To day.
        QCOMPARE(slipNos(w.get()), (QStringList{"7", "8", "9"}));

        // Enter in a box moves on to the next control.
        box(w.get(), "txtSearch1")->setFocus();
        QTest::keyClick(box(w.get(), "txtSearch1"), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), box(w.get(), "txtSearch2"));
    }

    // A range typed day, month, year while November shows is the range listed; a date typed
    // only in part is not listed by, but said, and finished where it stopped.
    void typedRange() {
        // The clock is set so the pickers start on 20-11-2025, the date the message offers to
        // keep.
        Env env;
        env.clock.set(QDateTime(QDate(2025, 11, 20), QTime(9, 0)));
        addVoucher(env.db(), slip(1, 21, QDate(2024, 2, 28)));
        addVoucher(env.db(), slip(2, 22, QDate(2024, 2, 29)));
        addVoucher(env.db(), slip(3, 23, QDate(2025, 12, 30)));
        addVoucher(env.db(), slip(4, 24, QDate(2025, 12, 31)));
        addVoucher(env.db(), slip(5, 25, QDate(2026, 1, 1)));
        auto w = openStatement();
        QDateEdit* from = picker(w.get(), "dtpFromDate");
        from->setFocus(Qt::TabFocusReason);
        // Day 29, month 02 and only three digits of the year, so From is a date typed in part when
        // O.K. is pressed.
        QTest::keyClicks(from, "2902202");
        runStatement(w.get());
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"From is not a whole date: finish typing it, or press Esc to keep "
                             "20-11-2025.\rThe list is not shown again."});
        // Focus returns to From with the text kept, so the next key finishes the year: 2024, which
        // makes 29-02-2024 a leap day.
        QTRY_VERIFY(from->hasFocus());
        QTest::keyClicks(from, "4");
        QTest::keyClick(from, Qt::Key_Return);
        // Return moves on to To, the control the operator types next.
        QTRY_COMPARE(QApplication::focusWidget(), picker(w.get(), "dtpToDate"));
        QTest::keyClicks(QApplication::focusWidget(), "31/12/2025");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), combo(w.get(), "cboType"));
        runStatement(w.get());
        // 22 (29-02-2024) through 24 (31-12-2025) are listed; 21 falls a day before the range and
        // 25 a day after it.
        QCOMPARE(slipNos(w.get()), (QStringList{"22", "23", "24"}));
    }

    void listColumns() {
        Env env;
        // Weighed in on the 5th and out on the 6th, first weighed as Tare, with no challan, so
        // each column in the first row has a value to check.
        addVoucher(env.db(), slip(41, 12, kToday,
                                  {{"ToDate", QDate(2024, 3, 6)}, {"GrossTare", "Tare"},
                                   {"TareWt", 4500.5}, {"NetWt", 7949.5}, {"ToTime", "10:02 AM"},
                                   {"FirstCharges", 150.0}, {"SecondCharges", 75.5},
                                   {"PurchaseBillNo", QVariant()}, {"GRRRNo", "GP-7"}}));
        // A text where a number belongs shows as stored and counts for nothing.
        addVoucher(env.db(), slip(42, 13, kToday, {{"Bags", "n/a"}, {"GRRRNo", QVariant()}}));
        auto w = openStatement();
        QTableView* v = list(w.get());
        QTRY_COMPARE(v->model()->rowCount(), 2);
        QStringList first;
        for (int c = 0; c < kStatementColumns; ++c) first << v->model()->index(0, c).data().toString();
        // Weights show as plain numbers with only the decimals they need (12500, 4500.5), while
        // both charges always show two decimals (150.00, 75.50). The Null challan shows as an
        // empty cell.
        QCOMPARE(first, (QStringList{"41", "05-03-2024", "06-03-2024", "Tare", "12", "12500",
                                     "4500.5", "50", "7949.5", "100", "0.5", "MH12AB1234",
                                     "Patil Agro", "Cotton", "Deshmukh Brothers", "150.00",
                                     "75.50", "09:15 AM", "10:02 AM", "", "GP-7"}));
        // Only the first row's 100 bags count in the bags total: the text row adds nothing, so the
        // total is 100.00.
        QCOMPARE(v->model()->index(1, colBags).data().toString(), QString("n/a"));
        QCOMPARE(v->model()->index(1, colGatePassNo).data().toString(), QString());
        QCOMPARE(totals(w.get())[5], QString("100.00"));

        const QStringList headers = {"VoucherID", "Arr. Dt.", "Out Dt.", "Gr/Tare", "Slip No.",
                                     "Gross Wt.", "Tare Wt.", "Bags Wt.", "Net Wt", "Bags", "WPB",
                                     "Vehicle No", "Supplier", "Item", "Buyer", "1st Charges",
                                     "2nd Charges", "Arr. Time", "Out Time", "Challan No.",
                                     "Gate Pass No."};
        // Widths in twips, 1440 to the inch, turned into pixels with the view's horizontal DPI:
        // 1300 twips at 96 DPI is about 86.7 px. A width of 0 marks the hidden VoucherID column.
        const int twips[] = {0,    1300, 1300, 1000, 1000, 1200, 1200, 1200, 1200, 1200, 1000,
                             1440, 1440, 1500, 1500, 1500, 1500, 1200, 1200, 1500, 1500};
        // One letter per column, the same order as headers: L left, C centred, R right.
        const QString align = "LCLLCRRRRRRLLRLRRLLLL";
        for (int c = 0; c < kStatementColumns; ++c) {
            QCOMPARE(v->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
            const int a = v->model()->index(0, c).data(Qt::TextAlignmentRole).toInt() &
                          Qt::AlignHorizontal_Mask;
            const QChar expected = align[c];
            QCOMPARE(a, expected == 'L'   ? int(Qt::AlignLeft)
                        : expected == 'C' ? int(Qt::AlignHCenter)
                                          : int(Qt::AlignRight));
            // A column may be up to a pixel narrower than this, since the view holds whole pixels.
            const double width = twips[c] * v->logicalDpiX() / 1440.0;
            if (twips[c] == 0) {
                QVERIFY(v->isColumnHidden(c));
            } else if (numbers.contains(c)) {
                // Widened for the widest number, see below.
                QVERIFY(!v->isColumnHidden(c));
                // A number column may be wider than its twips, never narrower.
                QVERIFY(v->columnWidth(c) >= width - 1);
            } else {
                QVERIFY(!v->isColumnHidden(c));
                // Text columns keep their twips width to within a pixel.
                QVERIFY(qAbs(v->columnWidth(c) - width) <= 1);
            }
        }
    }

    // The largest numbers the slip boxes take show whole in their columns, not cut: each column
    // holds the widest it can (a net weight is negative where the tare was more than the gross).
    void largestNumbersShowWhole() {
        Env env;
        // 2147483647 is the largest 32-bit signed integer, and each weight has nine whole digits
        // and three decimals, so every number column holds the widest value these tests use.
        addVoucher(env.db(), slip(1, 2147483647, kToday,
                                  {{"GrossWt", 999999999.999},
                                   {"TareWt", 999999999.998},
                                   {"BagsWt", 999999999.999},
                                   {"NetWt", -999999999.998},
                                   {"Bags", 999999999.999},
                                   {"WPB", 999999999.999},
                                   {"FirstCharges", 999999999.99},
                                   {"SecondCharges", 999999999.99}}));
        auto w = openStatement();
        QTableView* v = list(w.get());
        QTRY_COMPARE(v->model()->rowCount(), 1);
        // The margin the view leaves on each side of a cell's text; the room for text is the cell
        // width less twice this.
        const int margin = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
        for (int c : numbers) {
            const QModelIndex cell = v->model()->index(0, c);
            const QString text = cell.data().toString();
            const int room = v->visualRect(cell).width() - 2 * margin;
            // If the text fits in room, eliding returns it unchanged; any cut text would carry an
            // ellipsis and differ.
            QCOMPARE(v->fontMetrics().elidedText(text, Qt::ElideRight, room), text);
        }
        // The net keeps its minus sign and all three decimals.
        QCOMPARE(v->model()->index(0, colNetWt).data().toString(), QString("-999999999.998"));
        QCOMPARE(v->model()->index(0, colFirstCharges).data().toString(), QString("999999999.99"));
    }

    // type is the cboType index that chooseType selects. Each row's filters all apply together on
    // a single run.
    void filters_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("slipNo");
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("buyer");
        QTest::addColumn<QStringList>("listed");  // slip numbers; "error" for the error box
        const QDate d4(2024, 3, 4), d5(2024, 3, 5), d6(2024, 3, 6);
        // The six slips of 4 to 6 March that pass with empty filters, in listing order.
        const QStringList all = {"11", "12", "13", "15", "18", "120"};
        // A slip with a Null vehicle or buyer and the sales voucher are never listed.
        QTest::newRow("one day") << d5 << d5 << 0 << "" << "" << "" << "" << ""
                                 << QStringList{"12", "13", "15", "18"};
        QTest::newRow("the To day is in") << d4 << d5 << 0 << "" << "" << "" << "" << ""
                                          << QStringList{"11", "12", "13", "15", "18"};
        QTest::newRow("three days") << d4 << d6 << 0 << "" << "" << "" << "" << "" << all;
        QTest::newRow("Auto Slip") << d4 << d6 << 1 << "" << "" << "" << "" << ""
                                   << QStringList{"11", "13", "120"};
        QTest::newRow("Manual Slip") << d4 << d6 << 2 << "" << "" << "" << "" << ""
                                     << QStringList{"12", "15", "18"};
        QTest::newRow("slip 12") << d4 << d6 << 0 << "12" << "" << "" << "" << "" << QStringList{"12"};
        // Blanks around the number are dropped before it is compared.
        QTest::newRow("slip 12 with blanks") << d4 << d6 << 0 << " 12 " << "" << "" << "" << ""
                                             << QStringList{"12"};
        QTest::newRow("slip 120 of another day") << d5 << d6 << 0 << "120" << "" << "" << "" << ""
                                                 << QStringList{"120"};
        // A slip number that is not a plain number ends in the error box and clears the list.
        QTest::newRow("slip abc") << d4 << d6 << 0 << "abc" << "" << "" << "" << ""
                                  << QStringList{"error"};
        QTest::newRow("slip 12 OR 1=1") << d4 << d6 << 0 << "12 OR 1=1" << "" << "" << "" << ""
                                        << QStringList{"error"};
        // Vehicle patterns match from the start of the text, without regard to case: mh12 takes
        // MH12AB1234 (11, 18) and MH12ZZ9999 (120), but not MH14CD5678.
        QTest::newRow("vehicle in lower case") << d4 << d6 << 0 << "" << "mh12" << "" << "" << ""
                                               << QStringList{"11", "18", "120"};
        QTest::newRow("vehicle ? is one character") << d4 << d6 << 0 << "" << "?A2" << "" << "" << ""
                                                    << QStringList{"13"};
        QTest::newRow("vehicle # is one digit") << d4 << d6 << 0 << "" << "??1#" << "" << "" << ""
                                                << QStringList{"11", "12", "18", "120"};
        // A leading * lets 99 appear anywhere; only MH12ZZ9999 contains it.
        QTest::newRow("vehicle * is any text") << d4 << d6 << 0 << "" << "*99" << "" << "" << ""
                                               << QStringList{"120"};
        QTest::newRow("supplier in capitals") << d4 << d6 << 0 << "" << "" << "PATIL" << "" << ""
                                              << QStringList{"11", "120"};
        QTest::newRow("supplier prefix") << d4 << d6 << 0 << "" << "" << "pat" << "" << ""
                                         << QStringList{"11", "13", "120"};
        // The first letter is p or s in either case: Patil (11, 120), Shree (12) and patel (13).
        QTest::newRow("supplier [list]") << d4 << d6 << 0 << "" << "" << "[ps]" << "" << ""
                                         << QStringList{"11", "12", "13", "120"};
        // The first letter is not p: Shree (12) and O'Brien (15). The empty supplier of 18 has no
        // first letter, so it is left out.
        QTest::newRow("supplier [!list]") << d4 << d6 << 0 << "" << "" << "[!p]" << "" << ""
                                          << QStringList{"12", "15"};
        QTest::newRow("supplier with a quote") << d4 << d6 << 0 << "" << "" << "o'b" << "" << ""
                                               << QStringList{"15"};
        // An unclosed [ is taken as the character itself and matches O'Brien [Exports].
        QTest::newRow("supplier with an open [") << d4 << d6 << 0 << "" << "" << "O'Brien [" << ""
                                                 << "" << QStringList{"15"};
        QTest::newRow("item *") << d4 << d6 << 0 << "" << "" << "" << "*" << "" << all;
        // A * inside brackets stands only for itself, so only *Special* matches.
        QTest::newRow("item [*] is a star") << d4 << d6 << 0 << "" << "" << "" << "[*]" << ""
                                            << QStringList{"15"};
        // cotton also matches Cotton Seed, since the pattern is a prefix.
        QTest::newRow("item prefix") << d4 << d6 << 0 << "" << "" << "" << "cotton" << ""
                                     << QStringList{"11", "18", "120"};
        QTest::newRow("buyer prefix") << d4 << d6 << 0 << "" << "" << "" << "" << "om"
                                      << QStringList{"13"};
        // Type 1 keeps only the Auto slips, and each box narrows further; 11 and 120 pass them
        // all.
        QTest::newRow("all at once") << d4 << d6 << 1 << "" << "MH" << "pat" << "Cot" << "Desh"
                                     << QStringList{"11", "120"};
    }
    void filters() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, type);
        QFETCH(QString, slipNo);
        QFETCH(QString, vehicle);
        QFETCH(QString, supplier);
        QFETCH(QString, item);
        QFETCH(QString, buyer);
        QFETCH(QStringList, listed);
        Env env;
        addFilterSlips(env.db());
        auto w = openStatement();
        // Rows and totals of an earlier run, which an error must not leave standing.
        setRange(w.get(), QDate(2024, 3, 4), QDate(2024, 3, 6));
        runStatement(w.get());
        QCOMPARE(slipNos(w.get()).size(), 6);

        setRange(w.get(), from, to);
        chooseType(w.get(), type);
        typeInto(box(w.get(), "txtSearch"), slipNo);
        typeInto(box(w.get(), "txtSearch1"), vehicle);
        typeInto(box(w.get(), "txtSearch2"), supplier);
        typeInto(box(w.get(), "txtSearch3"), item);
        typeInto(box(w.get(), "txtSearch4"), buyer);
        // Clearing the prompts means the later counts cover only the run being tested.
        env.prompts.clear();
        runStatement(w.get());
        if (listed == QStringList{"error"}) {
            // The error row expects one box: number 13, naming the typed slip number, and ending
            // with the vendor line.
            QCOMPARE(env.prompts.messageTexts().size(), 1);
            const QString text = env.prompts.lastMessage().text;
            QVERIFY2(text.startsWith("Error No. : 13\r"), qPrintable(text));
            QVERIFY(text.contains(slipNo));
            QVERIFY(text.endsWith("contact your Program vendor. "));
            QCOMPARE(slipNos(w.get()), QStringList());
            QCOMPARE(totals(w.get()), kNoTotals);
            QVERIFY(child<QProgressBar>(w.get(), "ProgressBar1")->isHidden());
        } else {
            QCOMPARE(env.prompts.asked().size(), 0);
            QCOMPARE(slipNos(w.get()), listed);
            // The count box holds the number of listed rows, e.g. 4 for the "one day" row.
            QCOMPARE(totals(w.get())[0], QString::number(listed.size()));
        }
    }

    // The pairs below are gross and tare. With both boxes ticked or neither, slips 1 to 4 are
    // listed. A single box also lists 5 and 6, whose Null gross adds nothing, so the gross stays
    // 5000.00.
    void pendingAndClear_data() {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("grossTotal");
        // 1-3 pending, 4 clear, 5 and 6 neither (a Null weight beside a non-zero or Null one).
        QTest::newRow("both ticked") << true << true << QStringList{"1", "2", "3", "4"} << "10000.00";
        QTest::newRow("neither ticked") << false << false << QStringList{"1", "2", "3", "4"} << "10000.00";
        QTest::newRow("Pending alone") << true << false << QStringList{"1", "2", "3", "5", "6"} << "5000.00";
        QTest::newRow("Clear alone") << false << true << QStringList{"4", "5", "6"} << "5000.00";
    }
    void pendingAndClear() {
        QFETCH(bool, pending);
        QFETCH(bool, clear);
        QFETCH(QStringList, listed);
        QFETCH(QString, grossTotal);
        Env env;
        const QVariant null;
        // Six slips on kToday, each differing only in gross and tare. VoucherID and VchNo both
        // equal the index plus one.
        const QList<std::pair<QVariant, QVariant>> weights = {
            {5000.0, 0.0}, {0.0, 2000.0}, {null, 0.0}, {5000.0, 2000.0}, {null, 2000.0}, {null, null}};
        for (int i = 0; i < weights.size(); ++i)
            addVoucher(env.db(), slip(i + 1, i + 1, kToday,
                                      {{"GrossWt", weights[i].first}, {"TareWt", weights[i].second}}));
        auto w = openStatement();
        QCheckBox* p = check(w.get(), "chkPending");
        QCheckBox* c = check(w.get(), "chkClear");
        // A click toggles the box, so it is clicked only when it differs from the row's wanted
        // state.
        if (p->isChecked() != pending) QTest::mouseClick(p, Qt::LeftButton);
        if (c->isChecked() != clear) QTest::mouseClick(c, Qt::LeftButton);
        QCOMPARE(p->isChecked(), pending);
        QCOMPARE(c->isChecked(), clear);
        runStatement(w.get());
        QCOMPARE(slipNos(w.get()), listed);
        // Rows left out add nothing; the count is of listed rows only.
        QCOMPARE(totals(w.get())[0], QString::number(listed.size()));
        QCOMPARE(totals(w.get())[1], grossTotal);
        // Every slip keeps the default second charge of 50, so four listed rows give 200.00.
        QCOMPARE(totals(w.get())[7], TwoDecimals(listed.size() * 50.0));
    }

    void totalsOfListedSlips() {
        // The expected sums, traced: gross 8000.5 + 12500 = 20500.50, tare 3000 + 4500 = 7500.00,
        // net 5000.5 + 7950 = 12950.50, first charges 75.5 + 150 = 225.50. The second charge
        // 10.125 shows as 10.13, and both charges together come to 235.63.
        Env env;
        // Nulls in the first row neither stop the list nor count in any sum.
        addVoucher(env.db(), slip(1, 1, kToday,
                                  {{"GrossWt", 8000.5}, {"TareWt", 3000.0}, {"BagsWt", QVariant()},
                                   {"NetWt", 5000.5}, {"Bags", QVariant()}, {"FirstCharges", 75.5},
                                   {"SecondCharges", QVariant()}}));
        addVoucher(env.db(), slip(2, 2, kToday, {{"FirstCharges", 150.0}, {"SecondCharges", 10.125}}));
        // Not listed: of another day, and left out by the Clear choice.
        addVoucher(env.db(), slip(3, 3, kToday.addDays(1)));
        // A tare of 0 makes this slip pending; unticking Pending below leaves Clear alone, which
        // drops it.
        addVoucher(env.db(), slip(4, 4, kToday, {{"TareWt", 0.0}}));
        auto w = openStatement();
        QTest::mouseClick(check(w.get(), "chkPending"), Qt::LeftButton);
        runStatement(w.get());
        QCOMPARE(slipNos(w.get()), (QStringList{"1", "2"}));
        QCOMPARE(totals(w.get()), (QStringList{"2", "20500.50", "7500.00", "50.00", "12950.50",
                                              "100.00", "225.50", "10.13", "235.63"}));
        // Null cells show as empty text, not as 0.
        QCOMPARE(column(w.get(), colBagsWt), (QStringList{"", "50"}));
        QCOMPARE(column(w.get(), colSecondCharges), (QStringList{"", "10.13"}));
        QVERIFY(child<QProgressBar>(w.get(), "ProgressBar1")->isHidden());
        for (int i = 1; i <= 9; ++i) {
            QLineEdit* t = box(w.get(), qPrintable(QString("txtV%1").arg(i)));
            QVERIFY(t->isReadOnly());
            QCOMPARE(t->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        }
    }

    // A pending slip lists the net typed for it, as its window shows and prints it, and
    // otherwise none: also a row stored by an earlier version with its first weight less the
    // bags (or less the tare) as its net. The totals add what is listed.
    void pendingSlipsListOnlyATypedNet() {
        Env env;
        // Slip 1 is clear and lists its net of 7950. Slip 5 has a typed net of 9035.5, which is
        // listed too, so the net total is 7950 + 9035.5 = 16985.50.
        addVoucher(env.db(), slip(1, 1, kToday));
        addVoucher(env.db(), slip(2, 2, kToday, {{"TareWt", 0.0}, {"NetWt", 0.0}}));
        // 12450 is 12500 gross less 50 bags, and slip 4's −4550 is 0 less 4500 tare less 50 bags.
        // Both show as 0 and add nothing.
        addVoucher(env.db(), slip(3, 3, kToday, {{"TareWt", 0.0}, {"NetWt", 12450.0}}));
        addVoucher(env.db(), slip(4, 4, kToday,
                                  {{"GrossTare", "Tare"}, {"GrossWt", 0.0}, {"NetWt", -4550.0}}));
        addVoucher(env.db(), slip(5, 5, kToday, {{"TareWt", 0.0}, {"NetWt", 9035.5}}));
        auto w = openStatement();
        runStatement(w.get());
        QCOMPARE(slipNos(w.get()), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(column(w.get(), colNetWt), (QStringList{"7950", "0", "0", "0", "9035.5"}));
        QCOMPARE(totals(w.get())[4], QString("16985.50"));
    }

    void progressBarMovesWhileListing() {
        Env env;
        // Five thousand slips of the day in one statement.
        env.db().execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO Voucher (VoucherID, TransactionType, OT1, VchNo, FromDate, GrossWt, "
            "TareWt, VehicleNo, SupplierName, ItemName, BuyerName, FirstCharges) "
            "SELECT i, 'Weight Slip', 'Auto', i, ?, 9000, 3000, 'MH12', 'Patil', 'Cotton', "
            "'Jai', 10 FROM n",
            {kToday});
        auto w = openStatement();
        QTRY_COMPARE(list(w.get())->model()->rowCount(), 5000);
        QCOMPARE(totals(w.get())[6], QString("50000.00"));

        auto* bar = child<QProgressBar>(w.get(), "ProgressBar1");
        QList<int> values;
        bool hiddenWhileMoving = false;
        // Records each value the bar takes and whether the bar was ever hidden while it moved.
        connect(bar, &QProgressBar::valueChanged, bar, [&](int v) {
            values << v;
            hiddenWhileMoving = hiddenWhileMoving || bar->isHidden();
        });
        // Rows that no filter lets through still move the bar.
        typeInto(box(w.get(), "txtSearch2"), "nobody");
        runStatement(w.get());
        QCOMPARE(list(w.get())->model()->rowCount(), 0);
        // The bar moves from 0 to the row count in at least four steps, never going back. It is
        // shown during the run and hidden after it.
        QVERIFY2(values.size() >= 4, qPrintable(QString::number(values.size())));
        QCOMPARE(values.first(), 0);
        QCOMPARE(values.last(), 5000);
        QCOMPARE(bar->maximum(), 5000);
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(!hiddenWhileMoving);
        QVERIFY(bar->isHidden());
    }

    // row −1 means nothing is selected. window is the class name of the slip window expected:
    // frmMilkPurchase for the Auto slip in row 0, frmManual for the Manual one in row 1.
    void opensTheListedSlip_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("window");  // "" for none
        QTest::newRow("double-click, auto") << "double-click" << 0 << "frmMilkPurchase";
        QTest::newRow("double-click, manual") << "double-click" << 1 << "frmManual";
        QTest::newRow("Enter, manual") << "Enter" << 1 << "frmManual";
        QTest::newRow("Space, auto") << "Space" << 0 << "frmMilkPurchase";
        QTest::newRow("Enter, nothing selected") << "Enter" << -1 << "";
        QTest::newRow("Space, nothing selected") << "Space" << -1 << "";
        QTest::newRow("another key") << "Right" << 0 << "";
    }
    void opensTheListedSlip() {
        QFETCH(QString, how);
        QFETCH(int, row);
        QFETCH(QString, window);
        Env env;
        addVoucher(env.db(), slip(21, 5, kToday));
        addVoucher(env.db(), slip(22, 6, kToday, {{"OT1", "Manual"}}));
        auto w = openStatement();
        QTableView* v = list(w.get());
        QTRY_COMPARE(v->model()->rowCount(), 2);
        v->setFocus();
        // With no selection, Enter and Space have no row to open.
        if (row >= 0) selectRow(v, row);
        if (how == "double-click") {
            const QRect cell = v->visualRect(v->model()->index(row, colVchNo));
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            QTest::keyClick(v, how == "Enter" ? Qt::Key_Return : how == "Space" ? Qt::Key_Space
                                                                                : Qt::Key_Right);
        }
        // The windows are collected before the guard is made. The guard deletes them on every way
        // out of the test, a failed check included, so none is left for the next row.
        const QList<SlipForm*> opened = slipWindows();
        auto cleanup = qScopeGuard([&] { qDeleteAll(slipWindows()); });
        QCOMPARE(env.prompts.asked().size(), 0);
        if (window.isEmpty()) {
            QCOMPARE(opened.size(), 0);
            return;
        }
        QCOMPARE(opened.size(), 1);
        QCOMPARE(QString(opened[0]->metaObject()->className()), window);
        // Row r holds VoucherID 21 + r and VchNo 5 + r, as the two slips above were added.
        QCOMPARE(box(opened[0], "txtVoucherID")->text(), QString::number(21 + row));
        QCOMPARE(box(opened[0], "txtVchNo")->text(), QString::number(5 + row));
    }

    void emptyListOpensAndExportsNothing() {
        Env env;
        RecordingOpener opener;
        // An empty database gives an empty list. The double-click at (20, 10) lands on no row, and
        // Enter has nothing selected.
        auto w = openStatement();
        QTableView* v = list(w.get());
        QCOMPARE(v->model()->rowCount(), 0);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Return);
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(slipWindows().size(), 0);
        // An export with no rows never reaches the opener.
        QCOMPARE(opener.opened, QStringList());
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    void refreshesWhenTheUserComesBack() {
        Env env;
        MainArea main;
        QMdiArea& area = main.area;
        QVERIFY(QTest::qWaitForWindowActive(&area));
        addVoucher(env.db(), slip(1, 1, kToday));

        // ShowForm puts the window in a QMdiSubWindow of the area, and its first activation lists
        // slip 1.
        auto* w = new Window;
        ShowForm(w);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub);
        // The sub-window sits at the left edge, 12 twips down. At 96 DPI that is 12 × 96 / 1440 =
        // 0.8 px, which rounds to 1.
        QCOMPARE(sub->pos(), QPoint(0, qRound(12 * w->logicalDpiX() / 1440.0)));
        QTRY_COMPARE(slipNos(w), QStringList{"1"});

        // The user works in another window, where a slip is saved, and comes back.
        auto* other = new QWidget;
        ShowForm(other);
        // The other window must really be active, so coming back is a real change of activation.
        QTRY_COMPARE(area.activeSubWindow(), other->parentWidget());
        addVoucher(env.db(), slip(2, 2, kToday));
        // Activating the statement again lists the slip saved meanwhile.
        area.setActiveSubWindow(sub);
        QTRY_COMPARE(slipNos(w), (QStringList{"1", "2"}));
        QCOMPARE(totals(w)[0], QString("2"));

        // Closing that window brings the statement back, again rebuilt.
        area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other->parentWidget()));
        addVoucher(env.db(), slip(3, 3, kToday));
        // Closing the active window hands activation back to the statement, which lists again and
        // picks up slip 3.
        CloseForm(other);
        QTRY_COMPARE(slipNos(w), (QStringList{"1", "2", "3"}));
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    void errorBoxDoesNotBringTheRefreshBack() {
        Env env;
        MainArea main;
        QMdiArea& area = main.area;
        QVERIFY(QTest::qWaitForWindowActive(&area));

        // A box as the desktop shows it: modal, taking the activation from the main window,
        // which gets it back (with its active child) once the box is gone.
        struct ModalBoxes : Prompter {
            // The box's texts, one per message; a refresh that reran the failing listing would add
            // more.
            QMdiArea* area;
            QStringList texts;
            explicit ModalBoxes(QMdiArea* a) : area(a) { setPrompter(this); }
            ~ModalBoxes() override { setPrompter(nullptr); }
            Answer message(const MessageRequest& r) override {
                texts << r.text;
                // Past five messages, the box is no longer shown, so a refresh loop cannot run
                // without end; the count check below then fails.
                if (texts.size() > 5) return Answer::Ok;  // a loop: the test fails below
                QMdiSubWindow* active = area->activeSubWindow();
                QDialog box;
                box.setModal(true);
                box.show();
                area->setActiveSubWindow(nullptr);
                box.close();
                // Activation returns to the sub-window that was active, once the event loop next
                // runs after the box. That is the moment a refresh on activation would run the
                // listing again.
                QTimer::singleShot(0, area, [a = area, active] { a->setActiveSubWindow(active); });
                return Answer::Ok;
            }
            std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
            QString chooseFile(const FileRequest&) override { return {}; }
        } boxes(&area);

        // Without the Voucher table, the first listing fails and shows the error box.
        env.db().executeScript("DROP TABLE Voucher;");
        auto* w = new Window;
        ShowForm(w);
        QTRY_COMPARE(boxes.texts.size(), 1);
        // 300 ms leaves time for any refresh the returning activation might start; the count must
        // still be one.
        QTest::qWait(300);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts[0].contains("Voucher"));
        // The statement is active again after the box, yet the list was not run a second time.
        QTRY_VERIFY(area.activeSubWindow() == w->parentWidget());
        QCOMPARE(totals(w), kNoTotals);
    }

    void exportWritesTheSheet() {
        Env env;
        test::DocumentsFolder documents;
        RecordingOpener opener;
        // =1+2 checks that the challan stays text and does not become a formula. 007 checks that
        // leading zeros are kept.
        addVoucher(env.db(), slip(1, 12, kToday,
                                  {{"ToDate", QDate(2024, 3, 6)},
                                   {"SupplierName", "Maharashtra Cotton Company Limited"},
                                   {"FirstCharges", 150.0}, {"SecondCharges", 75.5},
                                   {"PurchaseBillNo", "=1+2"}, {"GRRRNo", "007"}}));
        addVoucher(env.db(), slip(2, 13, kToday, {{"PurchaseBillNo", QVariant()}, {"WPB", QVariant()}}));
        auto w = openStatement();
        QTRY_COMPARE(slipNos(w.get()), (QStringList{"12", "13"}));
        // The sheet takes the period as the pickers show it when Export is pressed.
        setRange(w.get(), QDate(2024, 3, 1), QDate(2024, 3, 31));
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(opener.opened.size(), 1);
        const QString path = opener.opened[0];
        // The file goes in the documents folder, named with the period in dd-MM-yyyy.
        QCOMPARE(path, documents.path() + "/Statement 01-03-2024 to 31-03-2024.xlsx");

        const xlsx::Workbook wb = xlsx::read(path);
        QVERIFY2(wb.error.isEmpty(), qPrintable(wb.error));
        auto text = [&](const QString& ref) {
            const xlsx::Cell* c = wb.cell(ref);
            return c ? c->value : QString("<none>");
        };
        // A cell counts as text when it is inline, shared or a string, and has no formula.
        auto isText = [&](const QString& ref) {
            const xlsx::Cell* c = wb.cell(ref);
            return c && (c->type == "inlineStr" || c->type == "s" || c->type == "str") && !c->formula;
        };
        // A cell counts as a number when it has no type or type n, no formula, the exact value,
        // and the given number format; an empty format means none.
        auto isNumber = [&](const QString& ref, double value, const QString& format = {}) {
            const xlsx::Cell* c = wb.cell(ref);
            return c && (c->type.isEmpty() || c->type == "n") && !c->formula &&
                   c->value.toDouble() == value && wb.formatOf(*c).numberFormat == format;
        };
        // Sheet dates are days since this day: 05-03-2024 is serial 45356.
        const QDate excelEpoch(1899, 12, 30);
        auto serial = [&](const QDate& d) { return double(excelEpoch.daysTo(d)); };

        // Row 1: the title and the period; row 2 stays empty.
        QCOMPARE(text("A1"), QString());
        QVERIFY(isText("B1"));
        QCOMPARE(text("B1"), QString("STATEMENT"));
        QCOMPARE(text("C1"), QString("FROM: "));
        QVERIFY(isNumber("D1", serial(QDate(2024, 3, 1)), "dd-mm-yyyy"));
        QCOMPARE(text("E1"), QString(" To: "));
        QVERIFY(isNumber("F1", serial(QDate(2024, 3, 31)), "dd-mm-yyyy"));
        // Row 2 may be missing or hold empty cells across the 21 columns, but no text.
        for (int c = 1; c <= 21; ++c) QVERIFY(text(xlsx::ref(c, 2)) == "<none>" || text(xlsx::ref(c, 2)).isEmpty());
        // Row 3: the headers of list columns 1 to 20, the hidden identifier left out.
        for (int c = 1; c <= 20; ++c) {
            QVERIFY(isText(xlsx::ref(c, 3)));
            QCOMPARE(text(xlsx::ref(c, 3)), QString(statementColumn(c).header));
        }
        QCOMPARE(text("U3"), QString("<none>"));
        // The rows from row 4: values as values, texts as texts, never as formulas.
        QVERIFY(isNumber("A4", serial(kToday), "dd-mm-yyyy"));
        QVERIFY(isNumber("B4", serial(QDate(2024, 3, 6)), "dd-mm-yyyy"));
        QVERIFY(isText("C4"));
        QCOMPARE(text("C4"), QString("Gross"));
        QVERIFY(isNumber("D4", 12));
        QVERIFY(isNumber("E4", 12500));
        QVERIFY(isNumber("J4", 0.5));
        QCOMPARE(text("L4"), QString("Maharashtra Cotton Company Limited"));
        QVERIFY(isNumber("O4", 150, "0.00"));
        QVERIFY(isNumber("P4", 75.5, "0.00"));
        QCOMPARE(text("Q4"), QString("09:15 AM"));
        QVERIFY(isText("S4"));
        QCOMPARE(text("S4"), QString("=1+2"));
        QVERIFY(isText("T4"));
        QCOMPARE(text("T4"), QString("007"));
        QVERIFY(isNumber("D5", 13));
        // The second slip's Null WPB and challan give cells with no text.
        QCOMPARE(text("J5"), QString());  // Null
        QCOMPARE(text("S5"), QString());
        // Two slips fill rows 4 and 5, so row 6 has no cells.
        for (int c = 1; c <= 20; ++c) QCOMPARE(text(xlsx::ref(c, 6)), QString("<none>"));

        // All cells bold, the empty ones too (through the columns' format); the columns after
        // the statement's keep the sheet's defaults, so the used range ends with it.
        for (auto it = wb.cells.constBegin(); it != wb.cells.constEnd(); ++it)
            QVERIFY2(wb.formatOf(*it).bold, qPrintable(it.key()));
        // The sheet's first, second and last two columns carry a bold format, so empty cells in
        // them show bold too.
        for (int c : {1, 2, 19, 20}) {
            const xlsx::Column* col = wb.column(c);
            QVERIFY2(col && col->style < wb.formats.size() && wb.formats[col->style].bold,
                     qPrintable(QString::number(c)));
        }
        // 16384 is the last column a workbook can have; no column past the twentieth has its own
        // settings.
        for (int c : {21, 300, 16384}) QVERIFY2(!wb.column(c), qPrintable(QString::number(c)));
        // Widths fitted to the contents: wide for the long name, narrow for the short values.
        for (int c = 1; c <= 20; ++c) QVERIFY(wb.column(c) && wb.column(c)->customWidth);
        // Column 12 (L) holds the 34-character supplier name, so it is at least 34 wide. Column 10
        // (J) holds only 0.5 and the short WPB header, so it is kept narrow.
        QVERIFY2(wb.column(12)->width >= 34, qPrintable(QString::number(wb.column(12)->width)));
        QVERIFY2(wb.column(10)->width < 8, qPrintable(QString::number(wb.column(10)->width)));
        QVERIFY(wb.column(10)->width >= 3);
        QVERIFY(wb.column(12)->width > wb.column(11)->width);

        // The list is as it was; the export changed nothing on screen.
        QCOMPARE(slipNos(w.get()), (QStringList{"12", "13"}));
    }

    // Wherever the desktop's opener leaves the workbook, the window says where it was written,
    // in the documents folder; when no program took it, a box says so too. A second export of
    // the period keeps the first one's file.
    void exportSaysWhereTheWorkbookIs_data() {
        // The exit status the fake opener gives; by the row names, 0 is a program taking the file
        // and 3 is no program for it.
        QTest::addColumn<int>("status");  // the opener's
        QTest::addColumn<bool>("readsInput");
        QTest::addColumn<bool>("opened");
        QTest::newRow("a program took it") << 0 << false << true;
        QTest::newRow("no program for it") << 3 << false << false;
        QTest::newRow("a viewer reading its input") << 3 << true << false;
    }
    void exportSaysWhereTheWorkbookIs() {
        QFETCH(int, status);
        QFETCH(bool, readsInput);
        QFETCH(bool, opened);
        Env env;
        test::DocumentsFolder documents;
        // Stands in for the desktop's opener for this test's lifetime. It reports the path it was
        // given, answers with status, and may read its input.
        FakeXdgOpen desktop(status, readsInput);
        addVoucher(env.db(), slip(1, 12, kToday));
        auto w = openStatement();
        QTRY_COMPARE(slipNos(w.get()), QStringList{"12"});
        QLabel* said = child<QLabel>(w.get(), "lblExported");
        QCOMPARE(said->text(), QString());
        // The name for the single day kToday; the second export of the same period adds " (2)".
        const QString name = documents.path() + "/Statement 05-03-2024 to 05-03-2024";
        for (const QString& path : {name + ".xlsx", name + " (2).xlsx"}) {
            env.prompts.clear();
            click(button(w.get(), "cmdPrint"));
            // The label gives the written path in the platform's separators, whatever the opener
            // answers.
            QCOMPARE(said->text(), "Exported to " + QDir::toNativeSeparators(path));
            QTRY_COMPARE(desktop.asked(), path);
            QVERIFY(QFileInfo(path).size() > 0);
            // The opener has answered once it is gone.
            QTRY_VERIFY(qApp->findChildren<QProcess*>().isEmpty());
            // Only a run where no program took the file gives the Information box with its path
            // and an OK button.
            QCOMPARE(env.prompts.messageTexts().size(), opened ? 0 : 1);
            if (opened) continue;
            const MessageRequest& m = env.prompts.lastMessage();
            QVERIFY2(m.text.contains(QDir::toNativeSeparators(path)), qPrintable(m.text));
            QCOMPARE(m.icon, Icon::Information);
            QCOMPARE(m.buttons, Buttons::Ok);
        }
        // The second export wrote under its own name, leaving the first file in place.
        QVERIFY(QFileInfo::exists(name + ".xlsx"));
    }
};

// QTEST_MAIN builds the QApplication that the windows, focus and activation checks need, then runs
// each slot in order.
QTEST_MAIN(tst_Statement)
#include "tst_statement.moc"
