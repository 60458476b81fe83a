// Pending slips: the lookup by slip number, the pending list and its filters, picking a slip,
// and the whole road of one slip from its first weighing to its second.
#include "core/errorbox.h"
#include "tests/slips/storedslips.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

using namespace tolvane;
using namespace slipfixture;

// Tests pending slips, which are rows with one weight stored and the other still 0, through the
// two slip windows. It covers the typed-number lookup on Enter, the pending list opened by Space
// with its slip-number and vehicle filters, picking a listed row, and the whole first-then-second
// weighing of one slip. SlipStore::likeMatch is tested alone for the pattern rules the filters
// follow, and both pending queries are checked against the database's query plan. The other tests
// seed a fresh Env database, set the wanted Gross or Tare weighing with chooseKind before
// searching, and drive the window with simulated keys and clicks. They then check focus, box
// texts, prompts and stored rows.
Q_DECLARE_METATYPE(QVariant)

namespace {

QTreeWidget* list(QWidget* w) { return child<QTreeWidget>(w, "lv1"); }
QGroupBox* searchFrame(QWidget* w) { return child<QGroupBox>(w, "fraSearch"); }

// A slip waiting for its second weighing: the first weight is stored, the other is 0.
Fields pendingSlip(qint64 id, const QVariant& vchNo, const QVariant& vehicle,
                   const QVariant& latest = "Gross", const QString& slipType = "Auto") {
    Fields f = storedSlip(id, slipType, vchNo);
    setField(f, "VehicleNo", vehicle);
    // GrossTare holds the kind of the latest weighing. With the default Gross, this is a slip
    // whose gross is stored and whose tare is awaited.
    setField(f, "GrossTare", latest);
    // An empty second time marks a slip not yet weighed a second time.
    setField(f, "ToTime", "");
    // Any kind but "Tare", in any case, counts as gross first, and Null does too since it reads as
    // empty text. "gross" or Null give gross 15200 and tare 0; "Tare" gives gross 0 and tare 5200.
    const bool grossFirst = latest.toString().compare("Tare", Qt::CaseInsensitive) != 0;
    setField(f, "GrossWt", grossFirst ? 15200.0 : 0.0);
    setField(f, "TareWt", grossFirst ? 0.0 : 5200.0);
    return f;
}

QStringList column(QTreeWidget* lv, int c) {
    QStringList out;
    // Texts are collected in list order, so a comparison checks both which rows are listed and
    // their order.
    for (int i = 0; i < lv->topLevelItemCount(); ++i) out << lv->topLevelItem(i)->text(c);
    return out;
}

// The chosen kind is the weighing being made now. Lookups and lists look for slips awaiting that
// kind.
void chooseKind(QWidget* w, const QString& kind) { combo(w, "cboGrossTare")->setCurrentText(kind); }

// Space in the slip-number box: the pending list.
void openSearch(QWidget* w, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QLineEdit* no = box(w, "txtVchNo");
    no->setFocus();
    QTest::keyClick(no, Qt::Key_Space, modifiers);
}

// A weight as it reaches the window: typed in the manual one, from the indicator (which writes
// the read-only box) in the automatic one.
void putWeight(QWidget* w, const char* name, const QString& value) {
    QLineEdit* b = box(w, name);
    // A read-only box is the automatic window's indicator-fed weight and takes the value directly.
    // The manual window's editable box is typed into.
    if (b->isReadOnly())
        b->setText(value);
    else
        typeInto(b, value);
}

QString focusName() {
    // Returns an empty name when no widget has the focus, so comparisons read an empty name rather
    // than following a null pointer.
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}
}  // namespace

class tst_SlipPending : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the pattern rules. * matches any run, including none; ? matches exactly one
    // character and # one digit. Case is ignored, the pattern must cover the whole text, and %, _,
    // the quote and [ stand for themselves. "a*bd" matches "abcbd" only with the star taking "bc",
    // so it must try more than one length; "abcbe" has no split ending in "bd".
    void likePatterns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("prefix") << "12.5" << "1*" << true;
        QTest::newRow("not a prefix") << "21" << "1*" << false;
        QTest::newRow("blind to case") << "ka01" << "KA*" << true;
        QTest::newRow("one character") << "abc" << "a?c" << true;
        QTest::newRow("one character, not none") << "ac" << "a?c" << false;
        QTest::newRow("a digit") << "a1c" << "a#c" << true;
        QTest::newRow("a letter is no digit") << "abc" << "a#c" << false;
        QTest::newRow("star backs up") << "abcbd" << "a*bd" << true;
        QTest::newRow("star backs up, no match") << "abcbe" << "a*bd" << false;
        QTest::newRow("whole text only") << "abc" << "ab" << false;
        QTest::newRow("empty text, star") << "" << "*" << true;
        QTest::newRow("empty text, character") << "" << "?" << false;
        QTest::newRow("percent is itself") << "500" << "50%" << false;
        QTest::newRow("underscore is itself") << "axb" << "a_b" << false;
        QTest::newRow("underscore matches itself") << "a_b" << "a_b" << true;
        QTest::newRow("quote") << "O'Neil" << "o'*" << true;
        QTest::newRow("bracket is itself") << "[x]" << "[*" << true;
    }
    void likePatterns() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        // likeMatch is called directly, with no database or window.
        QCOMPARE(SlipStore::likeMatch(text, pattern), matches);
    }

    // Both pending queries search the few pending rows through their partial index.
    void pendingQueriesUseTheirIndex() {
        // planOf returns the database's plan for a query with sample arguments: a slip number and
        // a kind for the lookup, a kind for the list. Each plan must name the VoucherPending index
        // and show no temporary B-tree, so rows come from the index without a separate sort.
        Env env;
        const QString lookup = planOf(env.db(), SlipStore::pendingLookupQuery(), {12, "Gross"});
        QVERIFY2(lookup.contains("INDEX VoucherPending") && !lookup.contains("TEMP B-TREE"),
                 qPrintable(lookup));
        const QString list = planOf(env.db(), SlipStore::pendingListQuery(), {"Gross"});
        QVERIFY2(list.contains("INDEX VoucherPending") && !list.contains("TEMP B-TREE"),
                 qPrintable(list));
    }

    // Rows repeat for both windows. A slip is found when its stored kind is the other one: Tare
    // when Gross is chosen, Gross when Tare is. A Gross-first slip with Gross chosen, "GROSS" in
    // capitals and a Null kind are not found. A complete slip is not found, but one with both
    // weights 0 is, and so is a slip of the other window's type.
    void lookup_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QVariant>("latest");     // stored GrossTare
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("tare");
        QTest::addColumn<QString>("slipType");
        QTest::addColumn<QVariant>("vchNo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            const QString own = slipTypeOf(w);
            const QString other = w == kAuto ? "Manual" : "Auto";
            QTest::addRow("tare first, Gross chosen / %s", k) << w << "Gross" << QVariant("Tare") << 0.0 << 5200.0 << own << QVariant(12) << "12" << true;
            QTest::addRow("gross first, Tare chosen / %s", k) << w << "Tare" << QVariant("Gross") << 15200.0 << 0.0 << own << QVariant(12) << "12" << true;
            QTest::addRow("gross first, Gross chosen / %s", k) << w << "Gross" << QVariant("Gross") << 15200.0 << 0.0 << own << QVariant(12) << "12" << false;
            QTest::addRow("GROSS in capitals, Gross chosen / %s", k) << w << "Gross" << QVariant("GROSS") << 15200.0 << 0.0 << own << QVariant(12) << "12" << false;
            QTest::addRow("Null kind / %s", k) << w << "Tare" << QVariant() << 15200.0 << 0.0 << own << QVariant(12) << "12" << false;
            QTest::addRow("complete / %s", k) << w << "Tare" << QVariant("Gross") << 15200.0 << 5200.0 << own << QVariant(12) << "12" << false;
            QTest::addRow("both weights 0 / %s", k) << w << "Tare" << QVariant("Gross") << 0.0 << 0.0 << own << QVariant(12) << "12" << true;
            QTest::addRow("the other window's slip / %s", k) << w << "Tare" << QVariant("Gross") << 15200.0 << 0.0 << other << QVariant(12) << "12" << true;
            QTest::addRow("another number / %s", k) << w << "Tare" << QVariant("Gross") << 15200.0
                                                    << 0.0 << own << QVariant(12) << "13" << false;
        }
        // A fractional slip number, typed as 12.5, is found in the manual window.
        QTest::newRow("a fraction / manual") << kManual << "Tare" << QVariant("Gross") << 15200.0 << 0.0 << "Manual" << QVariant(12.5) << "12.5" << true;
    }
    void lookup() {
        QFETCH(QString, window);
        QFETCH(QString, chosen);
        QFETCH(QVariant, latest);
        QFETCH(double, gross);
        QFETCH(double, tare);
        QFETCH(QString, slipType);
        QFETCH(QVariant, vchNo);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        Env env;
        // The fixture's weights are replaced by the row's, which is how the complete and all-zero
        // cases arise.
        Fields f = pendingSlip(20, vchNo, "KA01", latest, slipType);
        setField(f, "GrossWt", gross);
        setField(f, "TareWt", tare);
        addVoucher(env.db(), f);
        auto w = openWindow(window);
        // The clock is set after opening, so a found slip's second date and time come from this
        // moment.
        env.clock.set(QDateTime(QDate(2024, 3, 6), QTime(15, 7, 42)));
        chooseKind(w.get(), chosen);
        QLineEdit* no = box(w.get(), "txtVchNo");
        typeInto(no, typed);
        // Enter in the slip-number box runs the lookup for the typed number and the chosen kind.
        QTest::keyClick(no, Qt::Key_Return);
        // Enter's own move to the next field has had its turn.
        QCoreApplication::processEvents();
        // Whether or not the lookup finds a slip, the chosen kind stays as it was.
        QCOMPARE(combo(w.get(), "cboGrossTare")->currentText(), chosen);
        auto* toDate = child<QDateEdit>(w.get(), "dtpToDate");
        if (found) {
            QCOMPARE(env.prompts.asked().size(), 0);
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("20"));
            // Slip number and gross are compared with SlipStore::valueText's rendering of the
            // stored values, so 12 and 12.5 each show in that form.
            QCOMPARE(no->text(), SlipStore::valueText(vchNo));
            QCOMPARE(box(w.get(), "txtGrossWt")->text(), SlipStore::valueText(gross));
            // The second date and time take the clock: 15:07:42 shows as "03:07 PM" in the
            // automatic window and "03:07:42 PM" in the manual one.
            QCOMPARE(toDate->date(), QDate(2024, 3, 6));
            QCOMPARE(w->ToTimeText(), window == kAuto ? QString("03:07 PM") : QString("03:07:42 PM"));
            QVERIFY(button(w.get(), "cmdDelete")->isEnabled());
            // The operator is asked for the weight still missing, the one of the chosen kind.
            QLineEdit* missing = box(w.get(), chosen == "Gross" ? "txtGrossWt" : "txtTareWt");
            QCOMPARE(QApplication::focusWidget(), missing);
            // Only the manual window's weight box is editable; the automatic one is written by the
            // indicator.
            if (!missing->isReadOnly()) {
                // The stored 0 is replaced, not added to.
                QTest::keyClick(missing, Qt::Key_End);
                QTest::keyClick(missing, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(missing, "5300");
                QCOMPARE(missing->text(), QString("5300"));
            }
        } else {
            // One box says so; nothing is loaded, and the typed number stands as a new
            // slip's own while the focus moves on.
            QCOMPARE(env.prompts.messageTexts(),
                     QStringList{QString("No pending slip No. %1 is waiting for a %2 weighing.")
                                     .arg(typed, chosen)});
            // The box carries the window's own title.
            QCOMPARE(env.prompts.lastMessage().title, w->windowTitle());
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
            QCOMPARE(no->text(), typed);
            QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
            // The second date stays where the fresh window had it rather than the clock's day, and
            // no second time is set.
            QCOMPARE(toDate->date(), QDate(2024, 3, 5));
            QCOMPARE(w->ToTimeText(), QString());
            QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
            // The next field: the manual window's weights are typed, the automatic one's not.
            QCOMPARE(focusName(), window == kAuto ? QString("cboVehicleNo") : QString("txtGrossWt"));
        }
    }

    // Enter passing over a number the window proposed, or over none, looks for nothing the
    // operator asked for: no word, and the focus moves on. A box the operator emptied holds no
    // number to look for.
    void passingOverTheNumber_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("begun");
        QTest::addColumn<bool>("erased");
        QTest::newRow("proposed / auto") << kAuto << true << false;
        QTest::newRow("proposed / manual") << kManual << true << false;
        QTest::newRow("empty / manual") << kManual << false << false;
        QTest::newRow("proposed, then erased / auto") << kAuto << true << true;
    }
    void passingOverTheNumber() {
        QFETCH(QString, window);
        QFETCH(bool, begun);
        QFETCH(bool, erased);
        Env env;
        addVoucher(env.db(), pendingSlip(20, 12, "KA01"));
        // Slip 21 is pending with number 0, so an empty box read as 0 would have a match. Every
        // row expects nothing to be loaded.
        addVoucher(env.db(), pendingSlip(21, 0, "KA02"));
        auto w = openWindow(window);
        // beginSlip proposes the next slip number, here 13, one above the stored 12, and chooses
        // Tare.
        if (begun) beginSlip(w.get(), "Tare");
        QLineEdit* no = box(w.get(), "txtVchNo");
        // Typing nothing replaces the proposed 13 with an empty box.
        if (erased) typeInto(no, "");
        no->setFocus();
        QTest::keyClick(no, Qt::Key_Return);
        // QTRY_VERIFY waits for the focus to move, since the move may come only after the key
        // press returns.
        QTRY_VERIFY(QApplication::focusWidget() != no);
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        // A proposed number stays in the box, and an erased or never-filled box stays empty.
        QCOMPARE(no->text(), begun && !erased ? QString("13") : QString());
    }

    void pendingList_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("slipNo");
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QStringList>("listed");
        const QString m = kManual;
        // The first row lists six gross-first slips for Tare: 1, 3, 10, 12.5 and 100 in numeric
        // order, then slip 21, stored with its own Date. Filters act as prefixes, so "1" lists 1,
        // 10, 12.5 and 100, and "12" lists only 12.5. The vehicle filter ignores case; a quote, _
        // and % match only themselves, so "M_" lists nothing.
        QTest::newRow("every gross-first slip, dated last") << m << "Tare" << "" << "" << QStringList{"1", "3", "10", "12.5", "100", "21"};
        QTest::newRow("Gross chosen: tare-first slips") << kAuto << "Gross" << "" << "" << QStringList{"13"};
        QTest::newRow("slip numbers beginning with 1") << m << "Tare" << "1" << "" << QStringList{"1", "10", "12.5", "100"};
        QTest::newRow("12") << kAuto << "Tare" << "12" << "" << QStringList{"12.5"};
        QTest::newRow("a digit") << m << "Tare" << "1#" << "" << QStringList{"10", "12.5", "100"};
        QTest::newRow("one character") << m << "Tare" << "?2" << "" << QStringList{"12.5"};
        QTest::newRow("any run") << m << "Tare" << "*5" << "" << QStringList{"12.5"};
        QTest::newRow("vehicle, blind to case") << m << "Tare" << "" << "KA1" << QStringList{"10"};
        QTest::newRow("a quote") << m << "Tare" << "" << "PB'" << QStringList{"12.5"};
        QTest::newRow("a quote in the slip number") << m << "Tare" << "'" << "" << QStringList{};
        QTest::newRow("underscore is plain") << m << "Tare" << "" << "MH_" << QStringList{"3"};
        QTest::newRow("percent is plain") << m << "Tare" << "" << "MH%" << QStringList{"100"};
        QTest::newRow("no SQL wildcard") << m << "Tare" << "" << "M_" << QStringList{};
        QTest::newRow("both filters") << m << "Tare" << "1" << "KA" << QStringList{"1", "10"};
        QTest::newRow("nothing") << m << "Tare" << "9" << "" << QStringList{};
    }
    void pendingList() {
        QFETCH(QString, window);
        QFETCH(QString, chosen);
        QFETCH(QString, slipNo);
        QFETCH(QString, vehicle);
        QFETCH(QStringList, listed);
        Env env;
        Database& db = env.db();
        // Besides six listable slips, the set holds a complete slip, a tare-first one, one with a
        // Null kind, one with a Null vehicle and one with a Null slip number. No Tare row lists
        // any of these five.
        addVoucher(db, pendingSlip(1, 1, "KA01"));
        Fields dated = pendingSlip(2, 21, "KA21");
        setField(dated, "Date", "2024-01-01");
        addVoucher(db, dated);
        // This slip's kind "gross" and vehicle "ka10" are lower case, yet it is listed in the rows
        // that expect 10.
        addVoucher(db, pendingSlip(3, 10, "ka10", "gross", "Manual"));
        addVoucher(db, pendingSlip(4, 12.5, "PB'10"));
        addVoucher(db, pendingSlip(5, 3, "MH_3"));
        Fields complete = pendingSlip(6, 11, "KA11");
        setField(complete, "TareWt", 5000.0);
        addVoucher(db, complete);
        addVoucher(db, pendingSlip(7, 13, "KA13", "Tare"));
        addVoucher(db, pendingSlip(8, 14, "KA14", QVariant()));
        addVoucher(db, pendingSlip(9, 15, QVariant()));
        addVoucher(db, pendingSlip(10, QVariant(), "KA16"));
        addVoucher(db, pendingSlip(11, 100, "MH%1"));
        auto w = openWindow(window);
        chooseKind(w.get(), chosen);
        openSearch(w.get());
        QVERIFY(searchFrame(w.get())->isVisible());
        // Setting the filter texts is enough to refresh the list; no Enter is sent.
        box(w.get(), "txtSearch")->setText(slipNo);
        box(w.get(), "txtSearch1")->setText(vehicle);
        QCOMPARE(column(list(w.get()), 0), listed);
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    // Checks the list's headers, where the Gross header has a trailing space, its hidden
    // identifier column, and how one row is rendered.
    void listColumns() {
        Env env;
        Fields f = pendingSlip(4, 12.5, "PB'10");
        setField(f, "GrossWt", 15200.5);
        setField(f, "FromDate", "2023-03-05");
        addVoucher(env.db(), f);
        Fields timed = pendingSlip(9, 13, "KA02");
        // A FromDate that carries a time of day still shows only day and month.
        setField(timed, "FromDate", "2024-12-31 14:07:09");
        addVoucher(env.db(), timed);
        auto w = openWindow(kAuto);
        chooseKind(w.get(), "Tare");
        openSearch(w.get());
        QTreeWidget* lv = list(w.get());
        QStringList headers;
        for (int c = 0; c < lv->columnCount(); ++c) headers << lv->headerItem()->text(c);
        QCOMPARE(headers, QStringList({"Entry", "Vehicle No.", "Supplier", "Gross ", "Tare", "Date", "ID"}));
        QVERIFY(lv->isColumnHidden(6));
        for (int c = 0; c < 6; ++c) QVERIFY(!lv->isColumnHidden(c));
        QCOMPARE(lv->topLevelItemCount(), 2);
        QTreeWidgetItem* first = lv->topLevelItem(0);
        QStringList texts;
        for (int c = 0; c < 7; ++c) texts << first->text(c);
        // The expected row holds the slip number, vehicle and supplier, the gross 15200.5 with its
        // fraction kept, and tare 0. It then holds FromDate as day-month with the year dropped,
        // and the hidden VoucherID 4.
        QCOMPARE(texts, QStringList({"12.5", "PB'10", "Sunrise", "15200.5", "0", "05-03", "4"}));
        QCOMPARE(lv->topLevelItem(1)->text(5), QString("31-12"));
        // Supplier, the two weights and the date are centred.
        for (int c : {2, 3, 4, 5}) QCOMPARE(first->textAlignment(c), int(Qt::AlignCenter));
    }

    // Space shows the list; the focus goes into it only when it has rows.
    void spaceOpensTheSearch_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("pending");
        QTest::newRow("rows / auto") << kAuto << false << true;
        QTest::newRow("rows, Shift / manual") << kManual << true << true;
        QTest::newRow("no rows / auto") << kAuto << false << false;
        QTest::newRow("no rows, Shift / manual") << kManual << true << false;
    }
    void spaceOpensTheSearch() {
        QFETCH(QString, window);
        QFETCH(bool, shift);
        QFETCH(bool, pending);
        Env env;
        // When no pending row is wanted the slip is tare-first, so with Tare chosen the list is
        // empty.
        addVoucher(env.db(), pendingSlip(1, 7, "KA07", pending ? "Gross" : "Tare"));
        auto w = openWindow(window);
        chooseKind(w.get(), "Tare");
        QLineEdit* no = box(w.get(), "txtVchNo");
        // A number typed before Space must survive it; the space is not added to the box.
        typeInto(no, "12");
        QVERIFY(searchFrame(w.get())->isHidden());
        openSearch(w.get(), shift ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(searchFrame(w.get())->isVisible());
        QCOMPARE(no->text(), QString("12"));
        QTreeWidget* lv = list(w.get());
        // With rows, the focus moves into the list and the first row is selected. Without rows,
        // the focus stays in the number box.
        QCOMPARE(lv->topLevelItemCount(), pending ? 1 : 0);
        if (pending) {
            QCOMPARE(QApplication::focusWidget(), lv);
            QCOMPARE(lv->selectedItems().value(0), lv->topLevelItem(0));
        } else {
            QCOMPARE(QApplication::focusWidget(), no);
        }
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    // The filters keep the focus while the operator types, blanks included; Enter takes the
    // first row listed, and nothing is taken before it.
    void typingIntoTheFilter_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");  // vehicles
        QTest::addColumn<qint64>("taken");        // VoucherID, 0 for none
        // The columns are the vehicles listed in order and the identifier Enter should take. Slip
        // numbers 21, 22 and 23 belong to identifiers 3, 1 and 2. So "HR" lists three vehicles in
        // slip-number order and takes identifier 3. "hr 2" keeps its blank, ignores case and
        // matches only "HR 26 AB 1".
        QTest::newRow("HR26 / auto") << kAuto << "txtSearch1" << "HR26" << QStringList{"HR26DK3030"} << qint64(2);
        QTest::newRow("HR26 / manual") << kManual << "txtSearch1" << "HR26" << QStringList{"HR26DK3030"} << qint64(2);
        QTest::newRow("a blank / auto") << kAuto << "txtSearch1" << "hr 2" << QStringList{"HR 26 AB 1"} << qint64(3);
        QTest::newRow("first of several / manual") << kManual << "txtSearch1" << "HR" << QStringList{"HR 26 AB 1", "HR55X1010", "HR26DK3030"} << qint64(3);
        QTest::newRow("slip number / manual") << kManual << "txtSearch" << "23" << QStringList{"HR26DK3030"} << qint64(2);
        QTest::newRow("nothing / auto") << kAuto << "txtSearch1" << "HR27" << QStringList{} << qint64(0);
    }
    void typingIntoTheFilter() {
        QFETCH(QString, window);
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(qint64, taken);
        Env env;
        // Identifier, slip number and place in the list all differ, so that the slip taken is
        // known by its identifier alone.
        addVoucher(env.db(), pendingSlip(1, 22, "HR55X1010"));
        addVoucher(env.db(), pendingSlip(2, 23, "HR26DK3030"));
        addVoucher(env.db(), pendingSlip(3, 21, "HR 26 AB 1"));
        auto w = openWindow(window);
        chooseKind(w.get(), "Tare");
        openSearch(w.get());
        QLineEdit* f = box(w.get(), qPrintable(filter));
        // A click gives the filter box the focus, as the operator's click would.
        QTest::mouseClick(f, Qt::LeftButton);
        // Characters are sent one at a time, so each list refresh is checked not to pull the focus
        // away or load a slip.
        for (QChar c : typed) {
            QTest::keyClicks(f, QString(c));
            QCOMPARE(QApplication::focusWidget(), f);
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        }
        QCOMPARE(f->text(), typed);
        QCOMPARE(column(list(w.get()), 1), listed);
        // Enter in a filter takes the first row listed.
        QTest::keyClick(f, Qt::Key_Return);
        QCoreApplication::processEvents();
        // With no row listed, one box names the vehicle filter and the kind, the search stays
        // open, and the focus stays in the filter.
        if (taken == 0) {
            QCOMPARE(env.prompts.messageTexts(),
                     QStringList{"No pending slip matching Vehicle No. \"HR27\" is waiting for a "
                                 "Tare weighing."});
            QVERIFY(searchFrame(w.get())->isVisible());
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
            QCOMPARE(QApplication::focusWidget(), f);
            return;
        }
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString::number(taken));
        // The taken slip's vehicle fills the combo, the frame closes, and the focus goes to the
        // tare, the weight still missing.
        QCOMPARE(combo(w.get(), "cboVehicleNo")->currentText(), listed.first());
        QVERIFY(searchFrame(w.get())->isHidden());
        QCOMPARE(focusName(), QString("txtTareWt"));
    }

    void pick_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("taken");
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            // Double click and Enter take the selected row; Space does not.
            QTest::addRow("double click / %s", k) << w << "double click" << true;
            QTest::addRow("Enter / %s", k) << w << "Enter" << true;
            QTest::addRow("Space takes nothing / %s", k) << w << "Space" << false;
        }
    }
    void pick() {
        QFETCH(QString, window);
        QFETCH(QString, how);
        QFETCH(bool, taken);
        Env env;
        addVoucher(env.db(), pendingSlip(1, 1, "KA01"));
        // The second slip has the Manual type, yet it is listed and taken in the automatic window
        // too, so the list does not filter by the window's type.
        addVoucher(env.db(), pendingSlip(2, 2, "KA02", "Gross", "Manual"));
        auto w = openWindow(window);
        env.clock.set(QDateTime(QDate(2024, 3, 6), QTime(15, 7, 42)));
        chooseKind(w.get(), "Tare");
        openSearch(w.get());
        QTreeWidget* lv = list(w.get());
        QCOMPARE(QApplication::focusWidget(), lv);
        // The vehicle filter KA keeps both slips, and Down then selects the second.
        box(w.get(), "txtSearch1")->setText("KA");
        QTest::keyClick(lv, Qt::Key_Down);
        QTreeWidgetItem* second = lv->topLevelItem(1);
        QCOMPARE(lv->selectedItems().value(0), second);
        if (how == "double click")
            QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(second).center());
        else
            QTest::keyClick(lv, how == "Enter" ? Qt::Key_Return : Qt::Key_Space);
        // Lets queued work after the gesture run before anything is checked.
        QCoreApplication::processEvents();
        QCOMPARE(env.prompts.asked().size(), 0);
        if (!taken) {
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
            QVERIFY(searchFrame(w.get())->isVisible());
            QCOMPARE(w->ToTimeText(), QString());
            return;
        }
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("2"));
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString("2"));
        QCOMPARE(combo(w.get(), "cboVehicleNo")->currentText(), QString("KA02"));
        QVERIFY(searchFrame(w.get())->isHidden());
        // Picking also empties the vehicle filter and closes the frame.
        QCOMPARE(box(w.get(), "txtSearch1")->text(), QString());
        // The second date and time take the clock, with seconds only in the manual window.
        QCOMPARE(child<QDateEdit>(w.get(), "dtpToDate")->date(), QDate(2024, 3, 6));
        QCOMPARE(w->ToTimeText(), window == kAuto ? QString("03:07 PM") : QString("03:07:42 PM"));
        QCOMPARE(combo(w.get(), "cboGrossTare")->currentText(), QString("Tare"));
        // The gross is stored; the tare is what is weighed now.
        QCOMPARE(focusName(), QString("txtTareWt"));
    }

    void pickInAnEmptyList_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("double click") << "double click";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Space") << "Space";
    }
    void pickInAnEmptyList() {
        QFETCH(QString, how);
        Env env;
        auto w = openWindow(kManual);
        openSearch(w.get());
        QTreeWidget* lv = list(w.get());
        lv->setFocus();
        // The list is empty, so the double click lands on an arbitrary point of the viewport. No
        // gesture may load anything, close the search or set a time.
        if (how == "double click")
            QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        else
            QTest::keyClick(lv, how == "Enter" ? Qt::Key_Return : Qt::Key_Space);
        QVERIFY(searchFrame(w.get())->isVisible());
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        QCOMPARE(w->ToTimeText(), QString());
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    // Without the View right a pick loads nothing; the search stays open and the second
    // weighing is readied for what the window shows.
    void pickWithoutTheViewRight() {
        Env env;
        // Purchase is the manual window's entry, here denied the View right alone.
        grant(env.db(), "Purchase", "Y", "Y", "Y", "N", "Y");
        addVoucher(env.db(), pendingSlip(1, 1, "KA01"));
        auto w = openWindow(kManual);
        env.clock.set(QDateTime(QDate(2024, 3, 6), QTime(15, 7, 42)));
        chooseKind(w.get(), "Tare");
        openSearch(w.get());
        QTest::keyClick(list(w.get()), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        QVERIFY(searchFrame(w.get())->isVisible());
        // Nothing is loaded, but the second time still takes the clock and the focus goes to the
        // tare box, as after a real pick.
        QCOMPARE(w->ToTimeText(), QString("03:07:42 PM"));
        QCOMPARE(QApplication::focusWidget(), box(w.get(), "txtTareWt"));
    }

    // A failing query is reported and the window goes on working.
    void failingQueries() {
        Env env;
        addVoucher(env.db(), pendingSlip(1, 1, "KA01"));
        auto w = openWindow(kManual);
        chooseKind(w.get(), "Tare");
        // Renaming the table makes both the lookup and the list query fail.
        env.db().executeScript("ALTER TABLE Voucher RENAME TO VoucherGone;");
        QLineEdit* no = box(w.get(), "txtVchNo");
        typeInto(no, "1");
        QTest::keyClick(no, Qt::Key_Return);
        // The lookup reports one box and loads nothing.
        QCOMPARE(env.prompts.asked().size(), 1);
        QVERIFY(env.prompts.lastMessage().text.startsWith("Error No. : 1\rno such table: Voucher"));
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        openSearch(w.get());
        // Opening the list reports a second box but still shows the frame, with the list empty.
        QCOMPARE(env.prompts.asked().size(), 2);
        QVERIFY(searchFrame(w.get())->isVisible());
        QCOMPARE(list(w.get())->topLevelItemCount(), 0);
        env.db().executeScript("ALTER TABLE VoucherGone RENAME TO Voucher;");
        box(w.get(), "txtSearch")->setText("1");
        // With the table back, changing the filter runs the query again without a box and lists
        // slip 1.
        QCOMPARE(env.prompts.asked().size(), 2);
        QCOMPARE(column(list(w.get()), 0), QStringList{"1"});
    }

    // One slip from its first weighing to its second: saved, found again by its number,
    // weighed again and saved into the same row, which is then complete.
    void theRoadOfOneSlip_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("firstKind");
        QTest::newRow("auto, gross first") << kAuto << kAuto << "Gross";
        QTest::newRow("manual, gross first") << kManual << kManual << "Gross";
        QTest::newRow("manual, tare first") << kManual << kManual << "Tare";
        QTest::newRow("begun in auto, completed in manual") << kAuto << kManual << "Gross";
    }
    void theRoadOfOneSlip() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, firstKind);
        Env env;
        // Slip 7 with slip number 40 makes 41 the next number proposed.
        addVoucher(env.db(), storedSlip(7, "Auto", 40));
        const bool grossFirst = firstKind == "Gross";
        const char* firstBox = grossFirst ? "txtGrossWt" : "txtTareWt";
        const char* secondBox = grossFirst ? "txtTareWt" : "txtGrossWt";
        auto w = openWindow(first);
        // The first weighing gives the new slip number 41, the first weight of the chosen kind, a
        // vehicle and a first charge.
        beginSlip(w.get(), firstKind);
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString("41"));
        putWeight(w.get(), firstBox, grossFirst ? "15200" : "5200");
        combo(w.get(), "cboVehicleNo")->setEditText("KA01AB1234");
        typeInto(box(w.get(), "txtFirstCharges"), "30");
        // Saving adds the second row and leaves the window blank for the next slip.
        save(w.get());
        QCOMPARE(env.count(), 2LL);
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString());
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());

        std::unique_ptr<SlipForm> other;
        SlipForm* w2 = w.get();
        // The second weighing is made in the same window, or in a newly opened one for the mixed
        // row.
        if (second != first) {
            other = openWindow(second);
            w2 = other.get();
        }
        env.clock.set(QDateTime(QDate(2024, 3, 6), QTime(15, 7, 42)));
        // The proposal 42 shows that the pending 41 counts. Typing 41 and Enter then looks it up
        // for the other kind and loads it as identifier 8.
        beginSlip(w2, grossFirst ? "Tare" : "Gross");
        QCOMPARE(box(w2, "txtVchNo")->text(), QString("42"));
        QLineEdit* no = box(w2, "txtVchNo");
        typeInto(no, "41");
        QTest::keyClick(no, Qt::Key_Return);
        QCOMPARE(box(w2, "txtVoucherID")->text(), QString("8"));
        // The awaited weight shows the stored 0 before it is entered.
        QCOMPARE(box(w2, secondBox)->text(), QString("0"));
        putWeight(w2, secondBox, grossFirst ? "5200" : "15200");
        // Net is gross less tare, 15200 - 5200 = 10000, whichever weight came first.
        QCOMPARE(box(w2, "txtNetWt")->text(), QString("10000"));
        typeInto(box(w2, "txtSecondCharges"), "12");
        save(w2);
        QCOMPARE(env.prompts.asked().size(), 0);

        // There are still two rows, so the second save wrote into row 8 instead of adding one.
        QCOMPARE(env.count(), 2LL);
        const Row r = env.row(8);
        QCOMPARE(r.value("VchNo").toLongLong(), 41LL);
        QCOMPARE(r.value("GrossWt").toDouble(), 15200.0);
        QCOMPARE(r.value("TareWt").toDouble(), 5200.0);
        QCOMPARE(r.value("NetWt").toDouble(), 10000.0);
        // GrossTare now holds the second kind, and OT1 holds the slip type of the window that
        // completed the slip.
        QCOMPARE(r.value("GrossTare").toString(), grossFirst ? QString("Tare") : QString("Gross"));
        QCOMPARE(r.value("OT1").toString(), slipTypeOf(second));
        QCOMPARE(r.value("FromDate").toString(), QString("2024-03-05"));
        // Each time keeps its own window's format: the first from the first window, the second
        // from the clock set before the second weighing.
        QCOMPARE(r.value("FromTime").toString(), first == kAuto ? QString("09:05 AM") : QString("09:05:30 AM"));
        QCOMPARE(r.value("ToDate").toString(), QString("2024-03-06"));
        QCOMPARE(r.value("ToTime").toString(), second == kAuto ? QString("03:07 PM") : QString("03:07:42 PM"));
        QCOMPARE(r.value("FirstCharges").toDouble(), 30.0);
        QCOMPARE(r.value("SecondCharges").toDouble(), 12.0);
        QCOMPARE(r.value("VehicleNo").toString(), QString("KA01AB1234"));
        // Complete now: no longer found as pending.
        beginSlip(w2, grossFirst ? "Tare" : "Gross");
        typeInto(no, "41");
        QTest::keyClick(no, Qt::Key_Return);
        // The completed slip is no longer loaded by its number.
        QCOMPARE(box(w2, "txtVoucherID")->text(), QString());
    }
};

QTEST_MAIN(tst_SlipPending)
#include "tst_slippending.moc"
