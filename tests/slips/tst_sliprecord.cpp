// The slip record through both weigh-slip windows: numbering, weights, save, print decision,
// delete, the second weighing, and the right checks of Save and Delete.
#include "core/errorbox.h"
#include "core/settings.h"
#include "tests/slips/slipfixture.h"

#include <QLocale>

using namespace tolvane;
using namespace slipfixture;

namespace {
// Maps a window kind to the other one; any value other than kAuto maps to kAuto. The tests use it
// to put a slip or a right on the window that is not under test.
QString otherKind(const QString& k) { return k == kAuto ? kManual : kAuto; }
// Gives the OT1 text a slip of the given window kind is expected to carry. The tests compare it
// with the stored row and also use it to seed rows as if saved from that window.
QString slipType(const QString& k) { return k == kAuto ? "Auto" : "Manual"; }

// Adds two data rows, one for each window kind, named "<name> / auto" and "<name> / manual". It
// fits only tests whose sole column is the window.
void addBothKinds(const char* name) {
    QTest::newRow(qPrintable(QString("%1 / auto").arg(name))) << kAuto;
    QTest::newRow(qPrintable(QString("%1 / manual").arg(name))) << kManual;
}
}  // namespace

// Each slot drives a real weigh-slip window through the fixture's Env. Env holds the database, the
// recorded prompts, the clock and the options. Each slot then checks the stored Voucher rows, the
// shown boxes and the prompts asked.
class tst_SlipRecord : public QObject {
    Q_OBJECT
private slots:
    // Fixes the default locale once for the whole run, so any locale-dependent text the windows
    // format or parse comes out the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // Each case is run once per window kind. The expected VoucherID differs from the expected slip
    // number because the two counters come from different rows.
    void numbering_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("expectedVchNo");
        QTest::addColumn<qint64>("expectedVoucherId");
        // Each case here names a table state, which numbering() builds, and the expected slip
        // number and VoucherID of the next saved slip.
        for (const QString& w : {kAuto, kManual}) {
            QTest::addRow("empty table / %s", qPrintable(w)) << w << "empty" << "1" << qint64(1);
            // Vouchers 40 and 12 are of other kinds, so their VchNo 99 and 5 are ignored and the
            // slip number starts at 1. The VoucherID is still 41, one past the largest ID of any
            // kind.
            QTest::addRow("other kinds only / %s", qPrintable(w)) << w << "others" << "1" << qint64(41);
            // The other window saves slip 7 as VoucherID 1. This window then proposes 8 and saves
            // as VoucherID 2, so both windows count from one shared sequence.
            QTest::addRow("after the other window's slip 7 / %s", qPrintable(w))
                << w << "other window" << "8" << qint64(2);
            // With 8.5 stored, the expected 10 matches adding one first (9.5) and then rounding
            // half to even. Rounding 8.5 first would give 8, and then 9. VoucherID 4 follows the
            // stored ID 3.
            QTest::addRow("stored 8.5 rounds to even / %s", qPrintable(w))
                << w << "fraction" << "10" << qint64(4);
        }
    }
    // Builds the table state named by "before", begins a slip, and checks the proposed number. It
    // then saves a gross-only slip and checks that the row carries that number, the slip
    // TransactionType and this window's OT1.
    void numbering() {
        QFETCH(QString, window);
        QFETCH(QString, before);
        QFETCH(QString, expectedVchNo);
        QFETCH(qint64, expectedVoucherId);
        // A fresh Env per run, so data rows never see each other's rows or prompts.
        Env env;
        // The "empty" case adds nothing, so the table is empty and both counters start at 1.
        if (before == "others") {
            addVoucher(env.db(), {{"VoucherID", 40}, {"TransactionType", "Sales Invoice"},
                                  {"VchNo", 99}});
            addVoucher(env.db(), {{"VoucherID", 12}, {"TransactionType", "Receipt"}, {"VchNo", 5}});
        } else if (before == "other window") {
            // Seeds the shared sequence through the other window itself rather than by a direct
            // insert. On an empty table that window proposes 1, which the next line checks before
            // 7 is typed over it.
            auto other = openWindow(otherKind(window));
            beginSlip(other.get());
            QCOMPARE(box(other.get(), "txtVchNo")->text(), QString("1"));
            // Typing 7 over the proposal makes 7 the largest stored slip number, so this window's
            // proposal must follow from it.
            typeInto(box(other.get(), "txtVchNo"), "7");
            box(other.get(), "txtGrossWt")->setText("1500");
            save(other.get());
            QCOMPARE(env.count(), qint64(1));
        } else if (before == "fraction") {
            // Seeds a fractional VchNo directly, as only the database can hold one.
            addVoucher(env.db(), {{"VoucherID", 3}, {"TransactionType", "Weight Slip"}, {"VchNo", 8.5}});
        }
        // The window under test is opened only after the table is prepared, so its first proposal
        // sees the state built above.
        auto w = openWindow(window);
        beginSlip(w.get());
        QCOMPARE(box(w.get(), "txtVchNo")->text(), expectedVchNo);
        box(w.get(), "txtGrossWt")->setText("1500");
        save(w.get());
        // None of these numbers should trigger a prompt, such as a duplicate or out-of-range
        // question.
        QCOMPARE(env.prompts.asked().size(), 0);
        // Env looks the row up by the expected VoucherID, so a wrong ID fails here even when the
        // slip number is right.
        const Row r = env.row(expectedVoucherId);
        QCOMPARE(r.value("VchNo").toString(), expectedVchNo);
        QCOMPARE(r.text("TransactionType"), QString("Weight Slip"));
        // OT1 records which window saved the slip.
        QCOMPARE(r.text("OT1"), slipType(window));
    }

    // Gross and tare arrive as the indicator or a loaded slip puts them; bags and weight per
    // bag are typed. A typed and erased digit first makes a change even when all stay empty.
    void weights_data() {
        // Boxes are given as text. An empty gross or tare stands for a weighing not yet made, and
        // "pending" says the slip still lacks one of them.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<QString>("bags");
        QTest::addColumn<QString>("wpb");
        QTest::addColumn<QString>("bagsWt");
        QTest::addColumn<QString>("netWt");
        QTest::addColumn<bool>("pending");
        // clang-format off
        for (const QString& w : {kAuto, kManual}) {
            // Short label for the row name only; the window column still carries the full kind.
            const char* n = w == kAuto ? "auto" : "manual";
            // A pending slip has no net weight yet.
            QTest::addRow("gross with bags / %s", n) << w << "1500" << "" << "10" << "2.5" << "25" << "" << true;
            QTest::addRow("tare only / %s", n) << w << "" << "500" << "" << "" << "0" << "" << true;
            // "500.5.5" is expected to count as 500.5: 1500 − 500.5 − 0 gives the 999.5 net.
            QTest::addRow("tare with two points / %s", n) << w << "1500" << "500.5.5" << "" << "" << "0" << "999.5" << false;
            // Three bags of 0.1 give 0.3, not a binary near-value, and 1500 − 500 − 0.3 gives
            // 999.7.
            QTest::addRow("fractions in number form / %s", n) << w << "1500" << "500" << "3" << "0.1" << "0.3" << "999.7" << false;
            // Computed exactly, in thousandths; the bags weight rounded to them.
            QTest::addRow("gross 1000.001 less tare 999.999 / %s", n) << w << "1000.001" << "999.999" << "" << "" << "0" << "0.002" << false;
            // 2.5 × 0.125 is 0.3125, shown as 0.313, so the half-thousandth goes up. The net 1500
            // − 500 − 0.313 = 999.687 uses that rounded bags weight.
            QTest::addRow("2.5 bags of 0.125 / %s", n) << w << "1500" << "500" << "2.5" << "0.125" << "0.313" << "999.687" << false;
            // 8000.5 − 8000.4 in doubles is not exactly 0.1, so the expected "0.1" holds only if
            // the subtraction is exact in thousandths.
            QTest::addRow("readings 8000.5 and 8000.4 / %s", n) << w << "8000.5" << "8000.4" << "" << "" << "0" << "0.1" << false;
        }
        // clang-format on
    }
    // Fills the boxes as the data says, checks the derived bags weight and net on screen, saves,
    // and checks every stored number. It then checks that the window clears and that reloading the
    // slip shows the same results.
    void weights() {
        QFETCH(QString, window);
        QFETCH(QString, gross);
        QFETCH(QString, tare);
        QFETCH(QString, bags);
        QFETCH(QString, wpb);
        QFETCH(QString, bagsWt);
        QFETCH(QString, netWt);
        QFETCH(bool, pending);
        Env env;
        auto w = openWindow(window);
        // The first weighing is the weight given; a tare alone is a tare-first slip.
        beginSlip(w.get(), gross.isEmpty() ? "Tare" : "Gross");
        // setText rather than typing, since these boxes take an indicator reading or a loaded
        // value, not keys.
        box(w.get(), "txtGrossWt")->setText(gross);
        box(w.get(), "txtTareWt")->setText(tare);
        QLineEdit* txtBags = box(w.get(), "txtBags");
        // Focus first, so the key clicks go through the box's own key handling just as an
        // operator's would.
        txtBags->setFocus();
        // The 9 and its Backspace leave the box as it was yet raise a change. Cases with no bags
        // still run the recomputation from an edit.
        QTest::keyClicks(txtBags, "9");
        QTest::keyClick(txtBags, Qt::Key_Backspace);
        QTest::keyClicks(txtBags, bags);
        QLineEdit* txtWPB = box(w.get(), "txtWPB");
        txtWPB->setFocus();
        QTest::keyClicks(txtWPB, wpb);
        // Bags weight is bags × weight per bag, shown as soon as the last digit is typed, with no
        // need for Save.
        QCOMPARE(box(w.get(), "txtBagsWt")->text(), bagsWt);
        QCOMPARE(box(w.get(), "txtNetWt")->text(), netWt);

        save(w.get());
        // On failure, lists the texts of any prompts so the offending message is visible.
        QVERIFY2(env.prompts.asked().isEmpty(), qPrintable(env.prompts.messageTexts().join(" | ")));
        QCOMPARE(env.count(), qint64(1));
        const Row r = env.onlyRow();
        // Val turns the box text into the number expected in the row; an empty text is compared
        // the same way.
        QCOMPARE(r.number("GrossWt"), Val(gross));
        QCOMPARE(r.number("TareWt"), Val(tare));
        QCOMPARE(r.number("BagsWt"), Val(bagsWt));
        // A pending slip stores a net weight of 0.
        QCOMPARE(r.number("NetWt"), Val(netWt));
        QCOMPARE(r.number("Bags"), Val(bags));
        QCOMPARE(r.number("WPB"), Val(wpb));
        // A pending slip is one stored with GrossWt or TareWt at 0, so exactly one such row
        // matches when pending and none otherwise.
        QCOMPARE(env.count("GrossWt = 0 OR TareWt = 0") == 1, pending);
        // Cleared for the next slip: no weights, so the bags weight shows 0 and the net nothing.
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
        QCOMPARE(box(w.get(), "txtBagsWt")->text(), QString("0"));
        QCOMPARE(box(w.get(), "txtNetWt")->text(), QString());
        // Shown again, exactly as saved.
        showStored(w.get(), 1);
        // Reloaded by VoucherID 1, the only row, the results must show exactly as saved.
        QCOMPARE(box(w.get(), "txtBagsWt")->text(), bagsWt);
        QCOMPARE(box(w.get(), "txtNetWt")->text(), netWt);
    }

    // The manual window's result boxes can be typed into. The bags weight, and the net of a
    // slip with both weights, are recomputed at once; a slip waiting for a weight keeps the net
    // typed for it. What is stored is what the window shows, again when the slip is shown, and
    // what its print stages.
    void manualTypedResults_data() {
        // Each case types the weights, bags 10 and weight per bag 2.5, so the bags weight is
        // always 25. "typedNet" is then typed into the net box.
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<QString>("typedNet");
        QTest::addColumn<QString>("net");  // shown, stored and printed
        // With both weights, the net is recomputed at once: 1500 − 500 − 25 = 975. The typed 900
        // does not stay.
        QTest::newRow("both weights, net typed over") << "1500"
                                                      << "500"
                                                      << "900"
                                                      << "975";
        // 999999999.999 − 0.001 − 25 = 999999974.998, still exact in thousandths at the top of the
        // range.
        QTest::newRow("the largest, net typed over") << "999999999.999"
                                                     << "0.001"
                                                     << "0.005"
                                                     << "999999974.998";
        // With one weighing only, no net can be computed, so the typed 9035.5 is what is kept and
        // stored.
        QTest::newRow("gross alone, net typed") << "15420"
                                                << ""
                                                << "9035.5"
                                                << "9035.5";
        QTest::newRow("tare alone, net typed") << ""
                                               << "7420"
                                               << "300"
                                               << "300";
        // Nothing typed in the net leaves it empty, and the row's net compares as Val of the empty
        // text.
        QTest::newRow("gross alone, no net") << "15420"
                                             << ""
                                             << ""
                                             << "";
    }
    // Types into the manual window's result boxes and checks what survives on screen, in the
    // stored row, after reloading with ModifyFields, and in the staged print table.
    void manualTypedResults() {
        QFETCH(QString, gross);
        QFETCH(QString, tare);
        QFETCH(QString, typedNet);
        QFETCH(QString, net);
        Env env;
        auto w = openWindow(kManual);
        beginSlip(w.get(), gross.isEmpty() ? "Tare" : "Gross");
        // Only the weights given are typed, so a one-weighing slip keeps its other box empty.
        if (!gross.isEmpty()) typeInto(box(w.get(), "txtGrossWt"), gross);
        if (!tare.isEmpty()) typeInto(box(w.get(), "txtTareWt"), tare);
        typeInto(box(w.get(), "txtBags"), "10");
        typeInto(box(w.get(), "txtWPB"), "2.5");
        // The bags weight box is typed into directly to show that a typed value is overridden
        // while bags and weight per bag are set.
        QLineEdit* bagsWt = box(w.get(), "txtBagsWt");
        bagsWt->setFocus();
        // Moves the cursor to the end so the 9 is appended; the 25 staying shows the box is
        // recomputed, not merely refusing the key.
        bagsWt->end(false);
        QTest::keyClicks(bagsWt, "9");
        QCOMPARE(bagsWt->text(), QString("25"));
        // typeInto, a second route of typing, gives the same result: still 25.
        typeInto(bagsWt, "7");
        QCOMPARE(bagsWt->text(), QString("25"));
        QLineEdit* netWt = box(w.get(), "txtNetWt");
        // The net box takes typing; whether it stays depends on the case (see the data rows).
        if (!typedNet.isEmpty()) typeInto(netWt, typedNet);
        QCOMPARE(netWt->text(), net);
        save(w.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        const Row r = env.onlyRow();
        QCOMPARE(r.number("NetWt"), Val(net));
        // The stored bags weight is the computed 25, never the 9 or 7 typed over it.
        QCOMPARE(r.number("BagsWt"), 25.0);
        QCOMPARE(r.number("GrossWt"), Val(gross));
        QCOMPARE(r.number("TareWt"), Val(tare));
        // ModifyFields loads VoucherID 1 back into the window; the shown net must match what was
        // stored.
        QVERIFY(w->ModifyFields(1));
        QCOMPARE(netWt->text(), net);
        // Print is enabled by the loaded slip; N10 of the Printing table is compared with the
        // expected net, so what is printed equals what is stored.
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(dbModule::Printing().query("SELECT N10 FROM Printing").value("N10").toDouble(),
                 Val(net));
    }

    // Numbers the book cannot keep exactly are refused at Save, naming the box; nothing is
    // stored. Typing them shows no box: a result beyond any double is shown empty.
    void outOfRangeRefused_data() {
        // Each entry is "box=text". atFault names the box that must hold focus after the refusal,
        // and message is the single prompt expected.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("entries");  // box=text
        QTest::addColumn<QString>("atFault");
        QTest::addColumn<QString>("message");
        // A 1 followed by 200 zeros is far past nine digits yet still within a double.
        const QString huge = "1" + QString(200, '0');
        // %1 takes the box's caption. The \r splits the message the same way as the other messages
        // in these tests.
        const QString amount =
            "%1 takes at most 9 digits before the decimal point and 3 after it.\rThe slip is not "
            "saved.";
        // Charges are money: cents, no third decimal.
        const QString charge =
            "%1 takes at most 9 digits before the decimal point and 2 after it.\rThe slip is not "
            "saved.";
        // The slip number range is that of a 32-bit signed integer, 0 to 2147483647.
        const QString slipNo =
            "Slip No. must be a whole number from 0 to 2147483647.\rThe slip is not saved.";
        // The lambda adds the named row and its window column. Each case then streams its
        // remaining columns onto the returned data.
        for (const QString& w : {kAuto, kManual}) {
            // Returns the QTestData reference so the caller can go on streaming the remaining
            // columns.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s / %s", name, qPrintable(w)) << w;
            };
            row("20-digit slip number")
                << QStringList{"txtVchNo=12345678901234567890"} << "txtVchNo" << slipNo;
            row("slip number past the largest")
                << QStringList{"txtVchNo=2147483648"} << "txtVchNo" << slipNo;
            row("slip number with a fraction")
                << QStringList{"txtVchNo=12.5"} << "txtVchNo" << slipNo;
            // Both boxes are huge; the refusal names only No. of Bags, so the boxes are checked in
            // a fixed order and the first bad one wins.
            row("200-digit bags and weight per bag")
                << QStringList{"txtBags=" + huge, "txtWPB=" + huge} << "txtBags"
                << amount.arg("No. of Bags");
            row("1e308 gross weight")
                << QStringList{"txtGrossWt=1e308"} << "txtGrossWt" << amount.arg("Gross Wt.");
            // 1 with 400 zeros overflows a double (past about 1.8e308), yet it must be refused as
            // a range error like the others.
            row("tare beyond any double") << QStringList{"txtTareWt=1" + QString(400, '0')}
                                          << "txtTareWt" << amount.arg("Tare Wt.");
            row("ten-digit charges") << QStringList{"txtSecondCharges=1234567890"}
                                     << "txtSecondCharges" << charge.arg("Second Charges");
            row("half a cent in charges") << QStringList{"txtFirstCharges=2.675"}
                                          << "txtFirstCharges" << charge.arg("First Charges");
            // Two bags are fine; 0.1255 has a fourth decimal, so Wt. Per Bag is named.
            row("four decimals per bag") << QStringList{"txtBags=2", "txtWPB=0.1255"} << "txtWPB"
                                         << amount.arg("Wt. Per Bag");
            // 100000 × 100000 = 10000000000, ten digits before the point. Each input is fine; the
            // computed bags weight is named.
            row("bags weight past nine digits") << QStringList{"txtBags=100000", "txtWPB=100000"}
                                                << "txtBagsWt" << amount.arg("Bags Wt.");
        }
    }
    // Fills the boxes, checks that typing alone raises no prompt, and checks that Save refuses
    // with one message and stores nothing. It then checks focus and Save state, mends every box to
    // 4, and saves again.
    void outOfRangeRefused() {
        QFETCH(QString, window);
        QFETCH(QStringList, entries);
        QFETCH(QString, atFault);
        QFETCH(QString, message);
        Env env;
        auto w = openWindow(window);
        // Makes the window active so the focus check further down can see where focus lands.
        QApplication::setActiveWindow(w.get());
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("1500");
        // Every case starts from a slip with gross 1500, so only the entries under test can be at
        // fault.
        for (const QString& entry : entries) {
            // The box name is the part before the first "="; the text is the rest.
            const QString name = entry.section('=', 0, 0);
            const QString text = entry.section('=', 1);
            QLineEdit* b = box(w.get(), qPrintable(name));
            // What the keys cannot bring (a reading, a paste) is put in as the box would take it.
            if (b->isReadOnly() || text.contains('e'))
                b->setText(text);
            else
                typeInto(b, text);
        }
        // Refusal must come only at Save: typing or setting the bad values asks nothing.
        QCOMPARE(env.prompts.asked().size(), 0);
        save(w.get());
        // Exactly one message, and it names the offending box.
        QCOMPARE(env.prompts.messageTexts(), QStringList{message});
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
        QCOMPARE(env.count(), qint64(0));
        // QTRY waits for focus to reach the faulty box, as it may move there through the event
        // loop.
        QTRY_COMPARE(QApplication::focusWidget(), box(w.get(), qPrintable(atFault)));
        // Save stays enabled so the operator can mend the entry and try again.
        QVERIFY(button(w.get(), "cmdSave")->isEnabled());
        // Mended, the same slip is saved.
        for (const QString& entry : entries)
            box(w.get(), qPrintable(entry.section('=', 0, 0)))->setText("4");
        // With every listed box set to 4, each value is in range and the save goes through.
        save(w.get());
        // The prompt count stays at 1, the earlier refusal, so the mended save asks nothing.
        QCOMPARE(env.prompts.asked().size(), 1);
        QCOMPARE(env.count(), qint64(1));
    }

    // Save, by the mouse or by Alt+S, refuses while a date box shows typing that is no date yet,
    // in one box naming it; nothing is stored and the typing stays, to be finished (and then
    // stored as typed) or taken back by Escape (the date from before is then stored).
    void unfinishedDateRefused_data() {
        // picker names the QDateEdit. keys are typed into it before Save, and then is typed after
        // the refusal.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("picker");
        // Each character is clicked as a key; only \r is sent as Return.
        QTest::addColumn<QString>("keys");  // \r is Enter
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("shown");  // the box after the refusal
        QTest::addColumn<QString>("then");   // \x1b is Escape
        QTest::addColumn<QString>("stored");
        // "stored" is the FromDate text expected in the row; empty means it is not checked, as in
        // the case that types into the second date.
        for (const QString& w : {kAuto, kManual}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s / %s", name, qPrintable(w)) << w;
            };
            // Seven digits fill day, month and three year digits; typing "4" afterwards completes
            // the year, and that date is stored.
            row("year cut short, mouse, finished") << "dtpFromDate"
                                                   << "3112202"
                                                   << "mouse"
                                                   << "31-12-202"
                                                   << "4"
                                                   << "2024-12-31";
            // Escape drops the unfinished typing, so the date held before the typing is stored.
            row("year cut short, Alt+S, Escape") << "dtpFromDate"
                                                 << "3112202"
                                                 << "Alt+S"
                                                 << "31-12-202"
                                                 << "\x1b"
                                                 << "2024-03-05";
            // The Return after "100" leaves day 10 and month 0; the later "3" fills the month,
            // giving the tenth of March.
            row("month 0 after an Enter too many, Alt+S, finished") << "dtpFromDate"
                                                                    << "100\r"
                                                                    << "Alt+S"
                                                                    << "10-0-2024"
                                                                    << "3"
                                                                    << "2024-03-10";
            // The second date is left unfinished and then escaped. The saved row is only counted,
            // since the data gives no expected text here.
            row("second date, mouse, Escape") << "dtpToDate"
                                              << "010420"
                                              << "mouse"
                                              << "01-04-20"
                                              << "\x1b"
                                              << "";
        }
    }
    // Types a partial date, saves by mouse or Alt+S, and checks the single refusal and that
    // nothing is stored. It checks the kept typing and focus, then finishes or escapes the typing
    // and saves again.
    void unfinishedDateRefused() {
        QFETCH(QString, window);
        QFETCH(QString, picker);
        QFETCH(QString, keys);
        QFETCH(QString, route);
        QFETCH(QString, shown);
        QFETCH(QString, then);
        QFETCH(QString, stored);
        Env env;
        auto w = openWindow(window);
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("1500");
        // child<> finds the named QDateEdit under the window.
        auto* date = child<QDateEdit>(w.get(), picker);
        // Tab focus reason, as an operator tabbing in; the section typing starts from there.
        date->setFocus(Qt::TabFocusReason);
        // Keys go one by one so Return can be mixed in with digits.
        for (QChar key : keys) {
            if (key == '\r')
                QTest::keyClick(date, Qt::Key_Return);
            else
                QTest::keyClicks(date, QString(key));
        }
        // The refusal must come while the date box still has focus, as it would when Alt+S is
        // pressed from it.
        QVERIFY(date->hasFocus());
        // Both routes must end in the same refusal.
        if (route == "mouse")
            save(w.get());
        else
            QTest::keyClick(date, Qt::Key_S, Qt::AltModifier);
        // QTRY because the prompt may come through the event loop after the key or click.
        QTRY_COMPARE(env.prompts.asked().size(), 1);
        // The caption in the message depends on which picker holds the unfinished typing.
        const QString caption = picker == "dtpFromDate" ? "First Date" : "Second Date";
        // The message names the date that Escape would restore, formatted with dashes as in the
        // box.
        QCOMPARE(env.prompts.lastMessage().text,
                 caption +
                     " is not a whole date: finish typing it, or press Esc to keep "
                     "05-03-2024.\rThe slip is not saved.");
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
        QCOMPARE(env.prompts.lastMessage().title, w->windowTitle());
        QCOMPARE(env.count(), qint64(0));
        // Focus goes back to the date box so the operator can go on typing.
        QTRY_VERIFY(date->hasFocus());
        // The date box's inner QLineEdit still shows the partial typing, exactly as left.
        QCOMPARE(date->findChild<QLineEdit*>()->text(), shown);
        // The widget's date value is still the previous whole date; the typing has not replaced
        // it.
        QCOMPARE(date->date(), QDate(2024, 3, 5));
        // The typing goes on where it stopped.
        for (QChar key : then) {
            // \x1b in the data is sent as Escape, and any other character as itself.
            if (key == '\x1b')
                QTest::keyClick(date, Qt::Key_Escape);
            else
                QTest::keyClicks(date, QString(key));
        }
        // The second Save now finds a whole date, so it stores without another prompt.
        save(w.get());
        // Still one prompt: the refusal from before, and nothing new.
        QCOMPARE(env.prompts.asked().size(), 1);
        QCOMPARE(env.count(), qint64(1));
        // The stored date is the finished typing, or for Escape the date the box held before.
        if (!stored.isEmpty()) QCOMPARE(env.onlyRow().text("FromDate"), stored);
    }

    // The largest numbers in range are stored exactly, and so are what is computed from them.
    void largestInRangeStoredExactly_data() {
        QTest::addColumn<QString>("window");
        // One case per window kind.
        addBothKinds("largest");
    }
    // Sets every field at the top of its range and checks the derived net on screen and each
    // stored value, compared as exact doubles.
    void largestInRangeStoredExactly() {
        QFETCH(QString, window);
        Env env;
        auto w = openWindow(window);
        beginSlip(w.get());
        // 2147483647 is the largest slip number allowed; set directly, so no proposal interferes.
        box(w.get(), "txtVchNo")->setText("2147483647");
        box(w.get(), "txtGrossWt")->setText("999999999.999");
        box(w.get(), "txtTareWt")->setText("0.001");
        // Half a bag of 0.002 gives a bags weight of 0.001.
        typeInto(box(w.get(), "txtBags"), "0.5");
        typeInto(box(w.get(), "txtWPB"), "0.002");
        typeInto(box(w.get(), "txtFirstCharges"), "999999999.99");
        // 999999999.999 − 0.001 tare − 0.001 bags = 999999999.997.
        QCOMPARE(box(w.get(), "txtNetWt")->text(), QString("999999999.997"));
        save(w.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        const Row r = env.onlyRow();
        // Read as a 64-bit integer so the full value is compared without loss.
        QCOMPARE(r.value("VchNo").toLongLong(), 2147483647LL);
        QCOMPARE(r.number("GrossWt"), 999999999.999);
        // The computed 0.001 is stored, not a near value from multiplying in binary.
        QCOMPARE(r.number("BagsWt"), 0.001);
        // Twelve significant digits survive both the subtraction and the store.
        QCOMPARE(r.number("NetWt"), 999999999.997);
        QCOMPARE(r.number("FirstCharges"), 999999999.99);
    }

    // A stored slip number past the range: each new slip says so once and proposes none, the
    // operator types one, and saving goes on.
    void numberingPastTheRange_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        for (const QString& w : {kAuto, kManual}) {
            // 1e20 is shown in the message as "1E+20", the form the window formats for a number
            // this large.
            QTest::addRow("20 digits / %s", qPrintable(w)) << w << 1e20 << "1E+20";
            // The largest allowed number is itself stored, so its successor 2147483648 is out of
            // range.
            QTest::addRow("the largest / %s", qPrintable(w)) << w << 2147483647.0 << "2147483647";
        }
    }
    // With a stored number too large to follow, each new slip raises one message and leaves Slip
    // No. empty. A typed number then saves without a further word, and this is checked over two
    // slips.
    void numberingPastTheRange() {
        QFETCH(QString, window);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        Env env;
        // VoucherID 1 takes the out-of-range slip number.
        addVoucher(env.db(),
                   {{"VoucherID", 1}, {"TransactionType", "Weight Slip"}, {"VchNo", stored}});
        auto w = openWindow(window);
        // The message shows the stored highest number and asks the operator to type one.
        const QString said =
            "The highest Slip No. stored is " + shown +
            ", so the next one would lie outside 0 to 2147483647.\rType the Slip No. of this slip.";
        // Two slips, so the message is shown to repeat for each new slip, not only the first.
        for (int slip = 1; slip <= 2; ++slip) {
            beginSlip(w.get());
            // One new message per beginSlip: the count equals the slip index.
            QCOMPARE(env.prompts.asked().size(), slip);
            QCOMPARE(env.prompts.lastMessage().text, said);
            // No number is proposed; the box is left empty for typing.
            QCOMPARE(box(w.get(), "txtVchNo")->text(), QString());
            typeInto(box(w.get(), "txtVchNo"), QString::number(slip));
            box(w.get(), "txtGrossWt")->setText("1500");
            save(w.get());
            // Saving adds no prompt, since typed numbers 1 and 2 are in range and free.
            QCOMPARE(env.prompts.asked().size(), slip);
            // Each typed number is stored on exactly one row.
            QCOMPARE(env.count("VchNo = " + QString::number(slip)), qint64(1));
        }
    }

    // A window cleared for a new slip dates it today, whatever the slip shown before.
    void newSlipDatedToday_data() {
        QTest::addColumn<QString>("window");
        addBothKinds("after an old slip");
    }
    void newSlipDatedToday() {
        QFETCH(QString, window);
        Env env;
        // A full slip of this window's kind, dated before the fixture's today, so reloading it
        // shows its old dates.
        addVoucher(env.db(), {{"VoucherID", 1},
                              {"TransactionType", "Weight Slip"},
                              {"OT1", slipType(window)},
                              {"GrossTare", "Tare"},
                              {"VchNo", 3},
                              {"FromDate", "2024-01-10"},
                              {"ToDate", "2024-01-11"},
                              {"FromTime", "08:10 AM"},
                              {"ToTime", "04:20 PM"},
                              {"GrossWt", 1500.0},
                              {"TareWt", 500.0},
                              {"BagsWt", 0.0},
                              {"NetWt", 1000.0},
                              {"VehicleNo", "KA01"},
                              {"SupplierName", "S"},
                              {"Bags", 0.0},
                              {"WPB", 0.0},
                              {"ItemName", "I"},
                              {"BuyerName", "B"},
                              {"FirstCharges", 0.0},
                              {"SecondCharges", 0.0}});
        auto w = openWindow(window);
        // Loads the old slip into the window.
        w->ModifyFields(1);
        auto* from = child<QDateEdit>(w.get(), "dtpFromDate");
        auto* to = child<QDateEdit>(w.get(), "dtpToDate");
        // The From date shows the slip's own date while it is shown.
        QCOMPARE(from->date(), QDate(2024, 1, 10));
        // Re-saving the shown slip keeps its stored date; the window does not redate it.
        save(w.get());
        QCOMPARE(env.row(1).text("FromDate"), QString("2024-01-10"));
        // After the save the window is cleared, and both pickers show the fixture clock's date
        // rather than the old slip's.
        QCOMPARE(from->date(), QDate(2024, 3, 5));
        QCOMPARE(to->date(), QDate(2024, 3, 5));
        // The new slip starts from the cleared window, so it takes those dates.
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("1500");
        save(w.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        const Row r = env.row(2);
        // Row 2, the next ID after 1, is the new slip, dated today for both dates.
        QCOMPARE(r.text("FromDate"), QString("2024-03-05"));
        QCOMPARE(r.text("ToDate"), QString("2024-03-05"));
    }

    // An empty message means the number is accepted and stored; a non-empty one is the text the
    // window must show.
    void emptySlipNumber_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("slipNo");
        QTest::addColumn<QString>("message");
        // The auto and manual windows use different wording for this message; each is compared
        // exactly.
        QTest::newRow("empty / auto") << kAuto << "" << "Slip No. if not Valid";
        QTest::newRow("empty / manual") << kManual << "" << "Slip No. is not Valid";
        // Zero is a valid slip number, not an empty one.
        QTest::newRow("zero is a number / auto") << kAuto << "0" << "";
        QTest::newRow("zero is a number / manual") << kManual << "0" << "";
        // A lone "." is accepted by the manual window and stored as 0.
        QTest::newRow("a lone point passes / manual") << kManual << "." << "";
    }
    // Sets the slip number directly, then either checks that it is stored as 0 or checks the
    // refusal's full form, with nothing stored, focus on Slip No., the gross kept and Save still
    // enabled.
    void emptySlipNumber() {
        QFETCH(QString, window);
        QFETCH(QString, slipNo);
        QFETCH(QString, message);
        Env env;
        auto w = openWindow(window);
        // Active window, so the focus check at the end can succeed.
        QApplication::setActiveWindow(w.get());
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("1200");
        // setText bypasses any key filter, so empty and "." reach the Save check as they are.
        box(w.get(), "txtVchNo")->setText(slipNo);
        save(w.get());
        // Accepted cases stop here after checking the stored number.
        if (message.isEmpty()) {
            QCOMPARE(env.prompts.asked().size(), 0);
            // Both "0" and "." give a stored VchNo of 0.
            QCOMPARE(env.onlyRow().number("VchNo"), 0.0);
            return;
        }
        // A refused save shows exactly one message.
        QCOMPARE(env.prompts.asked().size(), 1);
        const MessageRequest& m = env.prompts.lastMessage();
        QCOMPARE(m.text, message);
        QCOMPARE(m.title, ProgramTitle());
        QCOMPARE(m.icon, Icon::None);
        QCOMPARE(m.buttons, Buttons::Ok);
        QCOMPARE(env.count(), qint64(0));
        // Focus returns to Slip No. for correction.
        QTRY_COMPARE(QApplication::focusWidget(), box(w.get(), "txtVchNo"));
        // The gross weight typed earlier survives the refusal.
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString("1200"));
        QVERIFY(button(w.get(), "cmdSave")->isEnabled());
    }

    // One case per window kind.
    void textsStoredAsTyped_data() {
        QTest::addColumn<QString>("window");
        addBothKinds("quotes and fragments");
    }
    // Fills the text boxes and combos with quotes, SQL-looking fragments, percent signs,
    // underscores, padding spaces and brackets, and checks that each is stored character for
    // character.
    void textsStoredAsTyped() {
        QFETCH(QString, window);
        Env env;
        auto w = openWindow(window);
        // A tare-first slip; the tare box is set below.
        beginSlip(w.get(), "Tare");
        // Quote, dashes and semicolon must come back as typed, with no quoting or escaping left in
        // the stored text.
        const QString vehicle = "mh'12 AB--1; DROP TABLE Voucher";
        const QString supplier = "O'Brien & \"Sons\" ";
        // Typed through key clicks into the editable combo, so the combo's own key handling is in
        // the path.
        QTest::keyClicks(combo(w.get(), "cboVehicleNo"), vehicle);
        QTest::keyClicks(combo(w.get(), "cboSupplierName"), supplier);
        // setEditText keeps the leading and trailing spaces; the stored row must keep them too.
        combo(w.get(), "cboItemName")->setEditText("  50% _wheat_ ");
        combo(w.get(), "cboBuyerName")->setEditText("x' OR '1'='1");
        // The key filter keeps ' # [ ] out of these boxes; a paste or a load can still bring them.
        box(w.get(), "txtChallanNo")->setText("CH'7 [#2]");
        // Charges set as plain text; stored as the number 30.
        box(w.get(), "txtFirstCharges")->setText("30");
        box(w.get(), "txtTareWt")->setText("5200");
        // Both weights: a slip complete from its first save keeps its out time as typed.
        box(w.get(), "txtGrossWt")->setText("15200");
        // An out time with no time form at all is stored as given.
        w->SetToTimeText("--'");
        save(w.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        const Row r = env.onlyRow();
        // The texts are compared exactly, so trimming or quote doubling would fail here.
        QCOMPARE(r.text("VehicleNo"), vehicle);
        QCOMPARE(r.text("SupplierName"), supplier);
        QCOMPARE(r.text("ItemName"), QString("  50% _wheat_ "));
        QCOMPARE(r.text("BuyerName"), QString("x' OR '1'='1"));
        // The Challan No. box is stored in the PurchaseBillNo column.
        QCOMPARE(r.text("PurchaseBillNo"), QString("CH'7 [#2]"));
        QCOMPARE(r.text("ToTime"), QString("--'"));
        QCOMPARE(r.text("GrossTare"), QString("Tare"));
        QCOMPARE(r.number("FirstCharges"), 30.0);
        // An empty box is stored as the empty text, not as Null.
        QVERIFY(!isNull(r.value("GRRRNo")));
        // The empty text is compared as a value, after the null check above.
        QCOMPARE(r.text("GRRRNo"), QString(""));
        QCOMPARE(r.text("FromDate"), QString("2024-03-05"));
        // The auto window's time has no seconds; the manual window's has them.
        QCOMPARE(r.text("FromTime"), window == kAuto ? QString("09:05 AM") : QString("09:05:30 AM"));
        // Fields of other voucher kinds are left to the table.
        QVERIFY(isNull(r.value("Date")));
        // The lists offer the stored texts again.
        QVERIFY(combo(w.get(), "cboVehicleNo")->findText(vehicle, Qt::MatchExactly) >= 0);
    }

    // ot2 and ask are the option values set, each possibly Null. answer is what the prompt
    // replies, and asked and printed are the expected outcomes.
    void printDecision_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QVariant>("ot2");
        QTest::addColumn<QVariant>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("printed");
        // A default QVariant is the Null case.
        const QVariant null, y("Y"), n("N");
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            // Printing is off unless OT2 is set; the Ask option is then not consulted.
            QTest::addRow("OT2 Null / %s", k) << w << null << y << int(Answer::Yes) << false << false;
            QTest::addRow("OT2 N / %s", k) << w << n << y << int(Answer::Yes) << false << false;
            // Only an upper-case "Y" turns printing on; "y" counts as off.
            QTest::addRow("OT2 lower-case y / %s", k) << w << QVariant("y") << y << int(Answer::Yes) << false << false;
            // With OT2 on and Ask not "Y", the slip prints without a question.
            QTest::addRow("ask Null prints / %s", k) << w << y << null << int(Answer::Yes) << false << true;
            QTest::addRow("ask N prints / %s", k) << w << y << n << int(Answer::Yes) << false << true;
            // Ask "Y" asks, and Yes prints.
            QTest::addRow("asked, Yes / %s", k) << w << y << y << int(Answer::Yes) << true << true;
            // Asked and answered No: nothing is printed.
            QTest::addRow("asked, No / %s", k) << w << y << y << int(Answer::No) << true << false;
        }
    }
    // Sets the two options, listens to printRequested, saves a gross-only slip, and checks the
    // question (if any), what the controls held at print time, whether a PDF was written, and the
    // cleared window.
    void printDecision() {
        QFETCH(QString, window);
        QFETCH(QVariant, ot2);
        QFETCH(QVariant, ask);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, printed);
        Env env;
        // OT2 is set in the options through Env.
        env.setOption("OT2", ot2);
        env.setOption("AskForBillPrinting", ask);
        auto w = openWindow(window);
        // Collects the VoucherID and Slip No. shown when printing is requested, to prove the print
        // runs before the window clears.
        QStringList seenAtPrint;
        // The lambda runs on the window's signal and reads the boxes at that moment.
        connect(w.get(), &SlipForm::printRequested, w.get(), [&] {
            seenAtPrint << box(w.get(), "txtVoucherID")->text() << box(w.get(), "txtVchNo")->text();
        });
        // The answer is queued before Save so that any question gets it.
        env.prompts.answer(Answer(answer));
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("1800");
        save(w.get());
        QCOMPARE(env.count(), qint64(1));
        // The question is counted only where Ask is "Y" and OT2 is on.
        QCOMPARE(env.prompts.asked().size(), asked ? 1 : 0);
        if (asked) {
            const MessageRequest& m = env.prompts.lastMessage();
            QCOMPARE(m.text, QString("Do you wish to print Slip"));
            QCOMPARE(m.title, QString("Slip Print...?"));
            QCOMPARE(m.icon, Icon::Question);
            QCOMPARE(m.buttons, Buttons::YesNo);
            QCOMPARE(m.defaultAnswer, Answer::Yes);
        }
        // The print reads the saved slip from the controls before they are cleared.
        QCOMPARE(seenAtPrint, printed ? QStringList({"1", "1"}) : QStringList());
        // The printed PDF exists exactly when a print was expected.
        QCOMPARE(QFile::exists(env.printedPdf()), printed);
        // After Save the window is cleared whether or not it printed.
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString());
        QVERIFY(!button(w.get(), "cmdPrint")->isEnabled());
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
        // Focus lands on the Gross/Tare choice, ready for the next slip.
        QTRY_COMPARE(QApplication::focusWidget(), combo(w.get(), "cboGrossTare"));
    }

    // case_ is "nothing" (Delete with no slip shown), "no" or "yes", the answer to the delete
    // question.
    void remove_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("case_");
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            QTest::addRow("nothing shown / %s", k) << w << "nothing";
            QTest::addRow("answered No / %s", k) << w << "no";
            QTest::addRow("answered Yes / %s", k) << w << "yes";
        }
    }
    // Seeds slip 30, opens it unless case_ is "nothing", and clicks Delete. It then checks the
    // question, the stored rows, and the window state for each answer.
    void remove() {
        QFETCH(QString, window);
        QFETCH(QString, case_);
        Env env;
        // A full row of this window's kind, so the window can show it and name it in the question.
        addVoucher(env.db(), {{"VoucherID", 30}, {"TransactionType", "Weight Slip"},
                              {"OT1", slipType(window)}, {"GrossTare", "Gross"}, {"VchNo", 12},
                              {"FromDate", QDate(2024, 3, 5)}, {"ToDate", QDate(2024, 3, 5)},
                              {"FromTime", "08:00 AM"}, {"ToTime", ""}, {"GrossWt", 1500},
                              {"TareWt", 0}, {"BagsWt", 0}, {"NetWt", 1500}, {"VehicleNo", "KA01"},
                              {"SupplierName", "S"}, {"Bags", 0}, {"WPB", 0}, {"ItemName", "I"},
                              {"BuyerName", "B"}, {"FirstCharges", 20}, {"SecondCharges", 0}});
        auto w = openWindow(window);
        // Kept as a pointer, since its state is checked after the delete.
        QPushButton* del = button(w.get(), "cmdDelete");
        // Opening a saved slip enables Delete; here the button is enabled the same way.
        if (case_ != "nothing") showStored(w.get(), 30);
        // Forced enabled, so the "nothing" case clicks it with no slip shown.
        del->setEnabled(true);
        // Yes is the prompt's default answer, so only No needs queueing.
        if (case_ == "no") env.prompts.answer(Answer::No);
        // One click drives the question, the delete and the confirmation.
        click(del);
        // With no slip shown, Delete does nothing: no question and the row is kept.
        if (case_ == "nothing") {
            QCOMPARE(env.prompts.asked().size(), 0);
            QCOMPARE(env.count(), qint64(1));
            return;
        }
        // The first prompt asked is the question, even when a confirmation follows.
        const MessageRequest q = env.prompts.asked().first().message;
        // The question names the slip's date (day/month/year), its slip number and its vehicle.
        QCOMPARE(q.text, QString("Date: 05/03/2024\rSlip No.: 12\rVehicle No.: KA01\r"
                                 "Are you sure you want to Delete this Voucher?"));
        QCOMPARE(q.title, w->windowTitle());
        QCOMPARE(q.icon, Icon::Question);
        QCOMPARE(q.buttons, Buttons::YesNo);
        QCOMPARE(q.defaultAnswer, Answer::Yes);
        // Answered No: one prompt, the row kept, the slip still shown and the party frame still
        // editable.
        if (case_ == "no") {
            QCOMPARE(env.prompts.asked().size(), 1);
            QCOMPARE(env.count(), qint64(1));
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("30"));
            QVERIFY(child<QWidget>(w.get(), "fraParty")->isEnabled());
            return;
        }
        // Answered Yes: the row is gone.
        QCOMPARE(env.count(), qint64(0));
        // Two prompts, the question and then the confirmation.
        QCOMPARE(env.prompts.asked().size(), 2);
        const MessageRequest& done = env.prompts.lastMessage();
        QCOMPARE(done.text, QString("Voucher Deleted."));
        QCOMPARE(done.title, QString("Deleted"));
        QCOMPARE(done.icon, Icon::Information);
        QCOMPARE(done.buttons, Buttons::Ok);
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString());
        // The party frame is disabled with nothing shown.
        QVERIFY(!child<QWidget>(w.get(), "fraParty")->isEnabled());
        QVERIFY(!del->isEnabled());
        QVERIFY(!button(w.get(), "cmdPrint")->isEnabled());
        // The window stays closable and can move on to another slip.
        QVERIFY(button(w.get(), "cmdClose")->isEnabled());
        QVERIFY(button(w.get(), "cmdFirst")->isEnabled());
        click(button(w.get(), "cmdClose"));
        QVERIFY(!w->isVisible());
    }

    // A pending slip saved in one window and completed in another: the same row, its first
    // weighing kept, the second one added, and the slip type of the window that saved last.
    void secondWeighing_data() {
        // first and second are the window kinds that weigh first and second. firstKind is which
        // weight comes first.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("firstKind");
        // Same window twice, gross first.
        QTest::newRow("auto, gross first") << kAuto << kAuto << "Gross";
        QTest::newRow("manual, tare first") << kManual << kManual << "Tare";
        // Across windows: a slip begun in manual is completed in auto, and the reverse in the next
        // row.
        QTest::newRow("manual then auto") << kManual << kAuto << "Gross";
        QTest::newRow("auto then manual") << kAuto << kManual << "Tare";
    }
    // Saves a pending slip in one window and finds it again in another by slip number. It then
    // adds the other weight and second charges, and checks that the one row holds both weighings,
    // both dates and times, and the second window's OT1.
    void secondWeighing() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, firstKind);
        // The second weighing is always the kind the first did not take.
        const QString secondKind = firstKind == "Gross" ? "Tare" : "Gross";
        const char* firstBox = firstKind == "Gross" ? "txtGrossWt" : "txtTareWt";
        const char* secondBox = firstKind == "Gross" ? "txtTareWt" : "txtGrossWt";
        Env env;
        // A Receipt at VoucherID 6 makes the slip's VoucherID 7, one past the largest.
        addVoucher(env.db(), {{"VoucherID", 6}, {"TransactionType", "Receipt"}});
        // Filled once the first window has saved.
        qint64 id = 0;
        QString fromTime;
        {
            // The first window lives only in this block and is closed before the second one opens.
            auto w = openWindow(first);
            beginSlip(w.get(), firstKind);
            // Kept to check that the second weighing leaves the in time unchanged.
            fromTime = w->FromTimeText();
            box(w.get(), firstBox)->setText(firstKind == "Gross" ? "15200" : "5200");
            QTest::keyClicks(combo(w.get(), "cboVehicleNo"), "PB10X9");
            typeInto(box(w.get(), "txtFirstCharges"), "40");
            save(w.get());
            // The ID follows from the Receipt at 6; it is set here, not read from the window.
            id = 7;
            // One weight is 0, so the slip is pending.
            QCOMPARE(env.count("GrossWt = 0 OR TareWt = 0"), qint64(1));
            QCOMPARE(env.row(id).text("ToTime"), QString(""));
        }
        // The clock moves to the next day at 15:07:42 so the out date and time differ from the in
        // date and time.
        env.clock.set(QDateTime(QDate(2024, 3, 6), QTime(15, 7, 42)));
        auto w = openWindow(second);
        // Beginning with the other kind lets the typed slip number find the pending slip.
        beginSlip(w.get(), secondKind);
        QLineEdit* no = box(w.get(), "txtVchNo");
        // Slip No. 1 is the pending slip's number, the first in an empty Weight Slip sequence.
        typeInto(no, "1");
        // Return triggers the look-up, which loads row 7 into the window.
        QTest::keyClick(no, Qt::Key_Return);
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString::number(id));
        // Picked for its second weighing: today's date and time.
        QCOMPARE(child<QDateEdit>(w.get(), "dtpToDate")->date(), env.clock.now().date());
        // 15:07:42 shown as 12-hour time; the manual window keeps seconds.
        const QString toTime = second == kAuto ? "03:07 PM" : "03:07:42 PM";
        QCOMPARE(w->ToTimeText(), toTime);
        box(w.get(), secondBox)->setText(firstKind == "Gross" ? "5200" : "15200");
        // 15200 − 5200 − 0 bags = 10000, computed once both weights are present.
        QCOMPARE(box(w.get(), "txtNetWt")->text(), QString("10000"));
        typeInto(box(w.get(), "txtSecondCharges"), "25");
        save(w.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        // Two rows, the Receipt and the slip; the second weighing updates and does not add.
        QCOMPARE(env.count(), qint64(2));
        const Row r = env.row(id);
        QCOMPARE(r.number("VchNo"), 1.0);
        QCOMPARE(r.text("FromDate"), QString("2024-03-05"));
        // The in time is unchanged by the second weighing.
        QCOMPARE(r.text("FromTime"), fromTime);
        QCOMPARE(r.text("ToDate"), QString("2024-03-06"));
        QCOMPARE(r.text("ToTime"), toTime);
        // GrossTare records the latest weighing.
        QCOMPARE(r.text("GrossTare"), secondKind);
        QCOMPARE(r.number("GrossWt"), 15200.0);
        QCOMPARE(r.number("TareWt"), 5200.0);
        QCOMPARE(r.number("NetWt"), 10000.0);
        QCOMPARE(r.number("FirstCharges"), 40.0);
        QCOMPARE(r.number("SecondCharges"), 25.0);
        QCOMPARE(r.text("VehicleNo"), QString("PB10X9"));
        // OT1 becomes the type of the window that saved last.
        QCOMPARE(r.text("OT1"), slipType(second));
        QCOMPARE(env.count("GrossWt = 0 OR TareWt = 0"), qint64(0));
    }

    // Beginning a slip while a saved one is shown begins a new slip, dated today, with the
    // chosen weight only: Save adds a row, and the shown slip stays as stored.
    void beginningOverAShownSlip_data() {
        // Every window kind with both weighing kinds.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("kind");
        for (const QString& w : {kAuto, kManual})
            for (const char* kind : {"Gross", "Tare"})
                QTest::addRow("%s / %s", kind, qPrintable(w)) << w << kind;
    }
    // Shows stored slip 4, begins a new slip over it, and checks the cleared window and the
    // proposed number. It saves a one-weight slip and checks that row 4 is unchanged field by
    // field and that row 5 holds the new slip.
    void beginningOverAShownSlip() {
        QFETCH(QString, window);
        QFETCH(QString, kind);
        Env env;
        // The stored fields are kept in a list so each one can be compared after the save.
        const Fields stored = {{"VoucherID", 4}, {"TransactionType", "Weight Slip"}, {"OT1", "Auto"},
                               {"GrossTare", "Tare"}, {"VchNo", 3}, {"FromDate", "2024-03-01"},
                               {"ToDate", "2024-03-01"}, {"FromTime", "07:00 AM"},
                               {"ToTime", "08:00 AM"}, {"GrossWt", 900}, {"TareWt", 300},
                               {"BagsWt", 0}, {"NetWt", 600}, {"VehicleNo", "V"},
                               {"SupplierName", "S"}, {"Bags", 0}, {"WPB", 0}, {"ItemName", ""},
                               {"BuyerName", ""}, {"FirstCharges", 5}, {"SecondCharges", 0}};
        addVoucher(env.db(), stored);
        auto w = openWindow(window);
        // ModifyFields returns true when the slip is found and shown.
        QVERIFY(w->ModifyFields(4));
        // The clock is set just before the new slip so its in time is known.
        env.clock.set(QDateTime(QDate(2024, 3, 5), QTime(18, 1, 2)));
        beginSlip(w.get(), kind);
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        // The proposal follows the largest stored slip number, 3 + 1.
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString("4"));
        // The vehicle from the shown slip is cleared.
        QCOMPARE(combo(w.get(), "cboVehicleNo")->currentText(), QString());
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
        QCOMPARE(box(w.get(), "txtTareWt")->text(), QString());
        QVERIFY(!button(w.get(), "cmdPrint")->isEnabled());
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
        // Only the chosen kind's weight is set.
        box(w.get(), kind == "Gross" ? "txtGrossWt" : "txtTareWt")->setText("1200");
        save(w.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        // Save added a second row rather than overwriting row 4.
        QCOMPARE(env.count(), qint64(2));
        const Row old = env.row(4);
        // Compared as text, so a changed type or value for any stored field shows up.
        for (const auto& [field, value] : stored)
            QVERIFY2(old.value(field).toString() == value.toString(), qPrintable(field));
        // Row 5 is the next VoucherID after 4.
        const Row added = env.row(5);
        // The new slip keeps the proposed number 4.
        QCOMPARE(added.number("VchNo"), 4.0);
        QCOMPARE(added.text("FromDate"), QString("2024-03-05"));
        QCOMPARE(added.text("FromTime"), window == kAuto ? QString("06:01 PM") : QString("06:01:02 PM"));
        QCOMPARE(added.text("GrossTare"), kind);
        QCOMPARE(added.number("GrossWt"), kind == "Gross" ? 1200.0 : 0.0);
        QCOMPARE(added.number("TareWt"), kind == "Tare" ? 1200.0 : 0.0);
        QCOMPARE(added.text("VehicleNo"), QString());
    }

    // Two windows propose the same slip number; the second to save is given the next one and
    // told so, once. A number typed over the proposal is stored as typed.
    void proposedNumberTakenMeanwhile_data() {
        // typed is what is typed over the second window's proposal; empty means the proposal is
        // kept.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("typed");  // over the second window's proposal
        QTest::newRow("auto, auto") << kAuto << kAuto << "";
        QTest::newRow("manual, auto") << kManual << kAuto << "";
        QTest::newRow("auto, manual") << kAuto << kManual << "";
        // Typing 41, the same as the proposal, makes it the operator's number and turns the
        // renumbering into a duplicate question.
        QTest::newRow("typed, manual") << kAuto << kManual << "41";
    }
    // Both windows propose 41 from the stored 40 and the first saves it. The second either moves
    // to 42 with one message or, if the number was typed, asks and keeps 41. The print and the
    // next proposal are checked after.
    void proposedNumberTakenMeanwhile() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, typed);
        Env env;
        // OT2 "Y" with Ask "N" prints each saved slip without a question, so the PDF can be
        // checked.
        env.setOption("OT2", "Y");
        env.setOption("AskForBillPrinting", "N");
        addVoucher(env.db(), {{"VoucherID", 1}, {"TransactionType", "Weight Slip"}, {"VchNo", 40}});
        // Both windows are open at once and begun before either saves, so both propose the same
        // number.
        auto a = openWindow(first);
        auto b = openWindow(second);
        beginSlip(a.get());
        beginSlip(b.get(), "Tare");
        // 40 + 1 = 41 in each window.
        QCOMPARE(box(a.get(), "txtVchNo")->text(), QString("41"));
        QCOMPARE(box(b.get(), "txtVchNo")->text(), QString("41"));
        // typeInto goes through the keys, so the box is marked as typed.
        if (!typed.isEmpty()) typeInto(box(b.get(), "txtVchNo"), typed);
        box(a.get(), "txtGrossWt")->setText("9100");
        box(b.get(), "txtTareWt")->setText("4300");
        // The first save takes 41 with no prompt.
        save(a.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        // A typed number stays as typed once the operator agrees to a second slip of it.
        if (!typed.isEmpty()) env.prompts.answer(Answer::Yes);
        // The second save meets 41 already taken.
        save(b.get());
        // Row 2, window a's slip, holds 41.
        QCOMPARE(env.row(2).number("VchNo"), 41.0);
        const Row r = env.row(3);
        QCOMPARE(r.number("TareWt"), 4300.0);
        // A typed number asks the duplicate question; Yes keeps 41 on row 3.
        if (!typed.isEmpty()) {
            QCOMPARE(r.number("VchNo"), 41.0);
            QCOMPARE(env.prompts.asked().size(), 1);
            QVERIFY(env.prompts.lastMessage().text.startsWith("Slip No. 41 is already used"));
            return;
        }
        // Not typed: the proposal moves on to 42.
        QCOMPARE(r.number("VchNo"), 42.0);
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"Slip No. 41 was saved meanwhile for another slip.\rThis slip is "
                             "saved as Slip No. 42."});
        QCOMPARE(env.prompts.lastMessage().title, b->windowTitle());
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Information);
        // The printed slip carries the number stored.
        QVERIFY(test::PdfText(env.printedPdf()).contains("Slip No. 42"));
        // The next slip of either window goes on from there, with no word.
        env.prompts.clear();
        // The next proposal is 43, one past the 42 just stored; no message comes with it.
        beginSlip(a.get());
        QCOMPARE(box(a.get(), "txtVchNo")->text(), QString("43"));
        box(a.get(), "txtGrossWt")->setText("9200");
        save(a.get());
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    // A typed slip number that another slip holds is saved only when the operator agrees to
    // a second slip of that number, for a new slip and for a stored one whose number is changed;
    // a free typed number, or a stored slip's own, is saved without a word.
    void typedTakenNumber_data() {
        // slip: "new" begins a fresh slip; "stored" shows slip 7 and retypes its number. answer is
        // the reply to the question, or -1 for no question.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("slip");  // "new", or "stored" (No. 7, then retyped)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");  // -1: no question
        // Every window, every slip kind, with a taken number under No and Yes and a free number.
        for (const QString& w : {kAuto, kManual})
            for (const char* slip : {"new", "stored"}) {
                QTest::addRow("%s, taken, No / %s", slip, qPrintable(w))
                    << w << slip << "2" << int(Answer::No);
                QTest::addRow("%s, taken, Yes / %s", slip, qPrintable(w))
                    << w << slip << "2" << int(Answer::Yes);
                QTest::addRow("%s, free / %s", slip, qPrintable(w)) << w << slip << "5" << -1;
            }
        // A stored slip retyped with its own number counts as free.
        QTest::newRow("stored, its own number / manual") << kManual << "stored"
                                                         << "7" << -1;
    }
    // Seeds two slips numbered 2, types a number into a new or stored slip and saves. It checks
    // the duplicate question's full form and the outcome of each answer.
    void typedTakenNumber() {
        QFETCH(QString, window);
        QFETCH(QString, slip);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        Env env;
        // Slip No. 2 twice already; the question names the first in the slip order.
        for (const auto& [id, vehicle, date] :
             {std::tuple{1, "KA01", "2024-03-01"}, std::tuple{2, "KA02", "2024-03-02"}})
            addVoucher(env.db(), {{"VoucherID", id},
                                  {"TransactionType", "Weight Slip"},
                                  {"VchNo", 2},
                                  {"VehicleNo", vehicle},
                                  {"FromDate", date}});
        // The window opens before the stored slip is added; showStored reads it by VoucherID
        // later.
        auto w = openWindow(window);
        const bool stored = slip == "stored";
        // The stored slip is ID 3 with number 7, a pending gross weighing.
        if (stored) {
            addVoucher(env.db(), {{"VoucherID", 3},
                                  {"TransactionType", "Weight Slip"},
                                  {"OT1", slipTypeOf(window)},
                                  {"GrossTare", "Gross"},
                                  {"VchNo", 7},
                                  {"FromDate", "2024-03-05"},
                                  {"ToDate", "2024-03-05"},
                                  {"FromTime", "09:00 AM"},
                                  {"ToTime", ""},
                                  {"GrossWt", 15200},
                                  {"TareWt", 0},
                                  {"BagsWt", 0},
                                  {"NetWt", 0},
                                  {"VehicleNo", "KA07"},
                                  {"SupplierName", ""},
                                  {"Bags", 0},
                                  {"WPB", 0},
                                  {"ItemName", ""},
                                  {"BuyerName", ""},
                                  {"FirstCharges", 0},
                                  {"SecondCharges", 0}});
            showStored(w.get(), 3);
        } else {
            beginSlip(w.get());
        }
        // typeInto replaces the proposal or the stored number.
        typeInto(box(w.get(), "txtVchNo"), typed);
        box(w.get(), "txtGrossWt")->setText("15300");
        // The answer is queued only when a question is expected.
        if (answer >= 0) env.prompts.answer(Answer(answer));
        save(w.get());
        // Both paths land on ID 3: the stored slip's own ID, or one past the seeded 1 and 2.
        const qint64 id = 3;  // the new slip's, or the stored one's
        // No question: the typed number and new gross are stored.
        if (answer < 0) {
            QCOMPARE(env.prompts.asked().size(), 0);
            QCOMPARE(env.row(id).number("VchNo"), typed.toDouble());
            QCOMPARE(env.row(id).number("GrossWt"), 15300.0);
            return;
        }
        QCOMPARE(env.prompts.asked().size(), 1);
        const MessageRequest& q = env.prompts.lastMessage();
        // The question names VoucherID 1's vehicle and date, the first slip numbered 2.
        QCOMPARE(q.text, QString("Slip No. 2 is already used by another slip (vehicle KA01, date "
                                 "01/03/2024). Save this one as a second Slip No. 2?"));
        QCOMPARE(q.title, w->windowTitle());
        QCOMPARE(q.icon, Icon::Question);
        QCOMPARE(q.buttons, Buttons::YesNo);
        // No is the default here, unlike the delete and print questions.
        QCOMPARE(q.defaultAnswer, Answer::No);
        // No: nothing stored and the window keeps what was typed.
        if (Answer(answer) == Answer::No) {
            // Nothing stored; the window keeps the slip as it was, for another number.
            QCOMPARE(env.count("VchNo = 2"), qint64(2));
            QCOMPARE(env.count(), qint64(stored ? 3 : 2));
            if (stored) QCOMPARE(env.row(id).number("GrossWt"), 15200.0);
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), stored ? QString("3") : QString());
            QCOMPARE(box(w.get(), "txtVchNo")->text(), QString("2"));
            QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString("15300"));
            return;
        }
        // Yes: a third slip now holds number 2.
        QCOMPARE(env.count("VchNo = 2"), qint64(3));
        QCOMPARE(env.count(), qint64(3));
        QCOMPARE(env.row(id).number("GrossWt"), 15300.0);
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString());
    }

    // A failed insert leaves the window a new slip: the next save adds the row normally.
    void failedSaveLeavesNoIdentifier_data() {
        // One case per window kind.
        QTest::addColumn<QString>("window");
        addBothKinds("failed insert");
    }
    // A trigger makes every insert fail. The failure is reported once, the window keeps the slip
    // as new, and after the trigger is dropped the same Save inserts row 1.
    void failedSaveLeavesNoIdentifier() {
        QFETCH(QString, window);
        Env env;
        // RAISE(ABORT) in SQLite aborts the insert with the given text as the error.
        env.db().executeScript("CREATE TRIGGER NoSlips BEFORE INSERT ON Voucher "
                               "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
        auto w = openWindow(window);
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("1500");
        // The failing save shows one error message.
        save(w.get());
        QCOMPARE(env.prompts.asked().size(), 1);
        const QString error = env.prompts.lastMessage().text;
        // 19 is SQLite's constraint error code, which RAISE(ABORT) reports; the trigger's text
        // follows it.
        QVERIFY2(error.startsWith("Error No. : 19\rdisk is full"), qPrintable(error));
        // The error text ends with the vendor sentence.
        QVERIFY(error.endsWith("vendor. "));
        // No VoucherID is kept from the failed insert, so the next save inserts rather than
        // updates.
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        // The proposed number 1 survives the failure.
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString("1"));
        QVERIFY(button(w.get(), "cmdSave")->isEnabled());
        QCOMPARE(env.count(), qint64(0));

        // Dropped, so the next insert succeeds.
        env.db().executeScript("DROP TRIGGER NoSlips;");
        // Same slip saved again, with no retyping.
        save(w.get());
        // Still the one error prompt; the successful save adds none.
        QCOMPARE(env.prompts.asked().size(), 1);
        QCOMPARE(env.count(), qint64(1));
        QCOMPARE(env.row(1).number("GrossWt"), 1500.0);
    }

    // One case per window kind.
    void savingAGoneSlip_data() {
        QTest::addColumn<QString>("window");
        addBothKinds("deleted elsewhere");
    }
    // Saves a slip, shows it, deletes its row behind the window's back, edits and saves. It checks
    // the one message, that nothing is stored, that the edits stay on screen as a new slip, and
    // that the next save inserts it.
    void savingAGoneSlip() {
        QFETCH(QString, window);
        Env env;
        auto w = openWindow(window);
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("700");
        save(w.get());
        // Shows row 1 so the window stands for a stored row.
        showStored(w.get(), 1);
        // Deleted directly in the database, as another window would.
        env.db().execute("DELETE FROM Voucher WHERE VoucherID = 1");
        typeInto(box(w.get(), "txtChallanNo"), "CH-9");
        // The save finds its row gone.
        save(w.get());
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"Slip No. 1 was deleted in another window since it was shown here: "
                             "nothing was saved. The entries made here stay on screen as a new "
                             "slip: save again to store it."});
        QCOMPARE(env.count(), qint64(0));
        // Nothing typed is lost: the slip stays on screen, no longer standing for a stored row.
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString("700"));
        QCOMPARE(box(w.get(), "txtChallanNo")->text(), QString("CH-9"));
        QVERIFY(!button(w.get(), "cmdPrint")->isEnabled());
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
        // Cleared so the final save's prompt count starts at 0.
        env.prompts.clear();
        // Now a new slip, so it inserts.
        save(w.get());
        QCOMPARE(env.prompts.asked().size(), 0);
        const Row r = env.onlyRow();
        QCOMPARE(r.number("GrossWt"), 700.0);
        QCOMPARE(r.text("PurchaseBillNo"), QString("CH-9"));
        // The table is empty again, so the proposal and the ID both restart at 1.
        QCOMPARE(r.number("VchNo"), 1.0);
    }

    // A shown Save or Delete button is not a right: each command checks its own.
    void rightChecks_data() {
        // action is "new", "saved" or "delete". add, modify and del are this window's rights, and
        // refusal is the expected message or empty.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("modify");
        QTest::addColumn<QString>("del");
        QTest::addColumn<QString>("refusal");
        // Each right has its own message text.
        const QString noAdd = "You are not allowed to add new slips.";
        const QString noModify = "You are not allowed to change saved slips.";
        const QString noDelete = "You are not allowed to delete slips.";
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            // A new slip needs Add; Modify and Delete are irrelevant to it.
            QTest::addRow("new slip, Add N / %s", k) << w << "new" << "N" << "Y" << "Y" << noAdd;
            // Modify N does not stop a new slip.
            QTest::addRow("new slip, Modify N / %s", k) << w << "new" << "Y" << "N" << "Y" << "";
            QTest::addRow("saved slip, Modify N / %s", k) << w << "saved" << "Y" << "N" << "Y" << noModify;
            // Add N does not stop changing a saved slip.
            QTest::addRow("saved slip, Add N / %s", k) << w << "saved" << "N" << "Y" << "Y" << "";
            QTest::addRow("delete, Delete N / %s", k) << w << "delete" << "Y" << "Y" << "N" << noDelete;
            // Only an upper-case "N" refuses; "n" allows.
            QTest::addRow("delete, lower-case n / %s", k) << w << "delete" << "Y" << "Y" << "n" << "";
        }
    }
    // Sets this window's rights, runs a new save, a resave or a delete, and checks the row count,
    // the stored gross and the single refusal.
    void rightChecks() {
        QFETCH(QString, window);
        QFETCH(QString, action);
        QFETCH(QString, add);
        QFETCH(QString, modify);
        QFETCH(QString, del);
        QFETCH(QString, refusal);
        Env env;
        // Slip 9, number 2, a gross-only slip.
        addVoucher(env.db(), {{"VoucherID", 9}, {"TransactionType", "Weight Slip"}, {"VchNo", 2},
                              {"FromDate", "2024-03-01"}, {"ToDate", "2024-03-01"},
                              {"FromTime", "07:00 AM"}, {"ToTime", ""}, {"GrossWt", 900},
                              {"TareWt", 0}, {"BagsWt", 0}, {"NetWt", 900}, {"VehicleNo", "V"},
                              {"SupplierName", ""}, {"Bags", 0}, {"WPB", 0}, {"ItemName", ""},
                              {"BuyerName", ""}, {"FirstCharges", 0}, {"SecondCharges", 0}});
        // The other window's entry allows everything: only this window's entry counts.
        env.setRights(entryOf(otherKind(window)), "Y", "Y", "Y");
        // This window's entry carries the rights under test.
        env.setRights(entryOf(window), add, modify, del);
        auto w = openWindow(window);
        QPushButton* cmdSave = button(w.get(), "cmdSave");
        // Save is hidden exactly when Add is "N".
        QCOMPARE(cmdSave->isVisible(), add != "N");
        // Opening a saved slip shows Save by the Modify right and enables Delete.
        cmdSave->show();
        // Save is forced visible above, so its handler's own check is what is tested.
        if (action == "new") {
            beginSlip(w.get());
            box(w.get(), "txtGrossWt")->setText("1000");
            save(w.get());
        } else {
            showStored(w.get(), 9);
            if (action == "saved") {
                box(w.get(), "txtGrossWt")->setText("1000");
                save(w.get());
            } else {
                // Delete is forced on, as opening a saved slip would do.
                button(w.get(), "cmdDelete")->setEnabled(true);
                env.prompts.answer(Answer::Yes);
                click(button(w.get(), "cmdDelete"));
            }
        }
        // A new slip adds a row only when allowed: 2, else 1. A delete removes the row only when
        // allowed: 0, else 1. A resave keeps the count at 1.
        const qint64 expectedRows =
            action == "new" ? (refusal.isEmpty() ? 2 : 1) : action == "delete" ? (refusal.isEmpty() ? 0 : 1) : 1;
        QCOMPARE(env.count(), expectedRows);
        if (action == "saved")
            QCOMPARE(env.row(9).number("GrossWt"), refusal.isEmpty() ? 1000.0 : 900.0);
        if (refusal.isEmpty()) {
            // An allowed action shows no right message.
            QCOMPARE(env.prompts.messageTexts().filter("not allowed").size(), 0);
            return;
        }
        // Refused: one message only.
        QCOMPARE(env.prompts.asked().size(), 1);
        const MessageRequest& m = env.prompts.lastMessage();
        QCOMPARE(m.text, refusal);
        QCOMPARE(m.buttons, Buttons::Ok);
        QCOMPARE(m.icon, Icon::Exclamation);
        // Refused, the window keeps the slip as it was.
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString(action == "delete" ? "900" : "1000"));
    }

    // A slip of the other window's kind, reached in this one: a save or delete, its second
    // weighing included, also needs the right on the slip's own entry. A second weighing
    // stores this window's slip type and the kind weighed now.
    void storedKindRights_data() {
        // ownRight is the Modify and Delete rights on the stored slip's own window entry.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("ownRight");  // Modify and Delete on the slip's own entry
        QTest::addColumn<QString>("refusal");
        // Each window sees a slip of the other kind.
        for (const QString& w : {kManual, kAuto}) {
            const char* k = w == kAuto ? "manual slip in auto" : "auto slip in manual";
            const QString slips = w == kAuto ? "manual slips" : "automatic slips";
            const QString noModify = "You are not allowed to change saved " + slips + ".";
            const QString noDelete = "You are not allowed to delete " + slips + ".";
            QTest::addRow("re-save, N / %s", k) << w << "save"
                                                << "N" << noModify;
            QTest::addRow("delete, N / %s", k) << w << "delete"
                                               << "N" << noDelete;
            QTest::addRow("second weighing, N / %s", k) << w << "second weighing"
                                                        << "N" << noModify;
            QTest::addRow("second weighing, Y / %s", k) << w << "second weighing"
                                                        << "Y"
                                                        << "";
            QTest::addRow("re-save, Y / %s", k) << w << "save"
                                                << "Y"
                                                << "";
            QTest::addRow("delete, Y / %s", k) << w << "delete"
                                               << "Y"
                                               << "";
        }
    }
    // Stores a slip of the other window's kind with rights only on this window's entry. A resave,
    // a delete or a second weighing then also needs the other entry's right, and the test checks
    // the stored effects or the refusal.
    void storedKindRights() {
        QFETCH(QString, window);
        QFETCH(QString, action);
        QFETCH(QString, ownRight);
        QFETCH(QString, refusal);
        Env env;
        // The stored slip's OT1 names the other window's kind.
        const QString stored = slipType(otherKind(window));
        addVoucher(env.db(), {{"VoucherID", 9},
                              {"TransactionType", "Weight Slip"},
                              {"OT1", stored},
                              {"GrossTare", "Gross"},
                              {"VchNo", 2},
                              {"FromDate", "2024-03-01"},
                              {"ToDate", "2024-03-01"},
                              {"FromTime", "07:00 AM"},
                              {"ToTime", ""},
                              {"GrossWt", 900},
                              {"TareWt", 0},
                              {"BagsWt", 0},
                              {"NetWt", 900},
                              {"VehicleNo", "V"},
                              {"SupplierName", ""},
                              {"Bags", 0},
                              {"WPB", 0},
                              {"ItemName", ""},
                              {"BuyerName", ""},
                              {"FirstCharges", 0},
                              {"SecondCharges", 0}});
        // This window has every right; only the slip's own entry varies.
        env.setRights(entryOf(window), "Y", "Y", "Y");
        // Add stays "Y" here; Modify and Delete follow ownRight.
        env.setRights(entryOf(otherKind(window)), "Y", ownRight, ownRight);
        auto w = openWindow(window);
        // A second weighing reaches the slip by looking up the pending number.
        if (action == "second weighing") {
            // Looks up pending slip 2 for a tare weighing.
            lookUpPending(w.get(), "Tare", "2");
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("9"));
            box(w.get(), "txtTareWt")->setText("300");
        } else {
            // Otherwise the slip is shown by ID and its Challan No. changed.
            QVERIFY(w->ModifyFields(9));
            box(w.get(), "txtChallanNo")->setText("CH");
        }
        if (action == "delete") {
            env.prompts.answer(Answer::Yes);
            click(button(w.get(), "cmdDelete"));
        } else {
            save(w.get());
        }
        // Allowed: no right message.
        if (refusal.isEmpty()) {
            QCOMPARE(env.prompts.messageTexts().filter("not allowed").size(), 0);
            if (action == "delete") {
                QCOMPARE(env.count(), qint64(0));
                return;
            }
            // A save from this window changes OT1 to this window's slip type.
            QCOMPARE(env.row(9).text("OT1"), slipType(window));
            if (action == "second weighing") {
                QCOMPARE(env.row(9).text("GrossTare"), QString("Tare"));
                QCOMPARE(env.row(9).number("TareWt"), 300.0);
            }
            return;
        }
        // Refused: exactly one message naming the other kind.
        QCOMPARE(env.prompts.messageTexts(), QStringList{refusal});
        const MessageRequest& m = env.prompts.lastMessage();
        QCOMPARE(m.buttons, Buttons::Ok);
        QCOMPARE(m.icon, Icon::Exclamation);
        // Nothing changed; the window keeps the slip as it was.
        QCOMPARE(env.row(9).text("OT1"), stored);
        // GrossTare, TareWt and PurchaseBillNo are all unchanged from the seeded row.
        QCOMPARE(env.row(9).text("GrossTare"), QString("Gross"));
        QCOMPARE(env.row(9).number("TareWt"), 0.0);
        QCOMPARE(env.row(9).text("PurchaseBillNo"), QString());
        // The typed value stays on screen after the refusal.
        if (action == "second weighing")
            QCOMPARE(box(w.get(), "txtTareWt")->text(), QString("300"));
        else
            QCOMPARE(box(w.get(), "txtChallanNo")->text(), QString("CH"));
    }
};

// Creates the application the windows need and runs every slot in this class.
QTEST_MAIN(tst_SlipRecord)
#include "tst_sliprecord.moc"
