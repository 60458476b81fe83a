// The two weigh-slip windows themselves: beginning a slip, focus colours and Enter, key filters,
// rights on Save, the tare pick-up, the name lists, closing, and loading a stored slip.
#include "core/errorbox.h"
#include "core/forms.h"
#include "tests/slips/slipfixture.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

using namespace tolvane;
using namespace slipfixture;

namespace {

// The boxes that take the focus colour, and the time boxes that never do.
const QStringList kColoured = {"txtVchNo", "txtGrossWt", "txtTareWt", "txtBagsWt", "txtNetWt",
                               "txtBags", "txtWPB", "txtFirstCharges", "txtSecondCharges",
                               "txtChallanNo", "txtGatePassNo", "cboVehicleNo", "cboSupplierName",
                               "cboBuyerName", "cboItemName"};

// Collects the names of the window's own line edits and combo boxes whose Base colour is kFocus. A
// box in any colour other than kFocus or kNormal is added as a message instead of being dropped,
// so a QCOMPARE against the expected list fails and names that box. When nothing is highlighted
// the list is empty, and its order is the order findChildren returns.
QStringList highlighted(QWidget* w) {
    QStringList out;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(c) && !qobject_cast<QComboBox*>(c)) continue;
        // Only the window's own boxes; the parts inside date pickers and combo boxes follow
        // their owner.
        if (!c->objectName().startsWith("txt") && !c->objectName().startsWith("cbo")) continue;
        if (c->palette().color(QPalette::Base) == kFocus) out << c->objectName();
        else if (c->palette().color(QPalette::Base) != kNormal)
            out << "unexpected colour in " + c->objectName();
    }
    return out;
}

// Adds two data rows carrying only the window column, named "<name> / auto" and "<name> / manual",
// for the tests whose data function declares just that column.
void addBoth(const char* name) {
    QTest::addRow("%s / auto", name) << kAuto;
    QTest::addRow("%s / manual", name) << kManual;
}
}  // namespace

class tst_SlipWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test slot, so every window built later looks up its icons in the same
    // theme and search path.
    void initTestCase() {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << "/usr/share/icons");
        QIcon::setThemeName("breeze");
    }

    void opensReady_data() {
        QTest::addColumn<QString>("window");
        addBoth("new window");
    }
    // Checks the state of a freshly opened window: the header, the kind box on Gross, both date
    // boxes on the clock's day, Save shown, Print and Delete disabled, the search frame and
    // voucher id hidden, an empty slip number and no prompt.
    void opensReady() {
        QFETCH(QString, window);
        Env env;
        // One minute before midnight, so both date boxes must still show the clock's date, 30
        // November, and not the next day.
        env.clock.set(QDateTime(QDate(2024, 11, 30), QTime(23, 59)));
        auto w = openWindow(window);
        QCOMPARE(child<QLabel>(w.get(), "lblHeader")->text(),
                 window == kAuto ? QString("AUTO WEIGHT SLIP") : QString("MANUAL SLIP"));
        QCOMPARE(combo(w.get(), "cboGrossTare")->currentText(), QString("Gross"));
        QCOMPARE(child<QDateEdit>(w.get(), "dtpFromDate")->date(), QDate(2024, 11, 30));
        QCOMPARE(child<QDateEdit>(w.get(), "dtpToDate")->date(), QDate(2024, 11, 30));
        QVERIFY(button(w.get(), "cmdSave")->isVisible());
        QVERIFY(!button(w.get(), "cmdPrint")->isEnabled());
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
        QVERIFY(child<QGroupBox>(w.get(), "fraSearch")->isHidden());
        QVERIFY(box(w.get(), "txtVoucherID")->isHidden());
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString());
        QCOMPARE(button(w.get(), "cmdSave")->text(), QString("&Save"));
        QCOMPARE(button(w.get(), "cmdFirst")->text(), QString("|<<"));
        QCOMPARE(button(w.get(), "cmdLast")->text(), QString(">>|"));
        // Opening either window sets the shared CallingFormId to 11.
        QCOMPARE(modVoucherModify::CallingFormId, 11);
        QCOMPARE(env.prompts.asked().size(), 0);
        // In the automatic window the indicator fills the weights.
        for (const char* name : {"txtGrossWt", "txtTareWt", "txtBagsWt", "txtNetWt"})
            QCOMPARE(box(w.get(), name)->isReadOnly(), window == kAuto);
    }

    void beginningASlip_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("firstTime");
        QTest::addColumn<QString>("laterTime");
        QTest::newRow("auto") << kAuto << "02:07 PM" << "02:09 PM";
        QTest::newRow("manual") << kManual << "02:07:09 PM" << "02:09:01 PM";
    }
    // A stored slip numbered 41 makes Enter on the kind box offer 42. The time is taken from the
    // Env clock: at 14:07:09 the automatic window shows hours and minutes, "02:07 PM", while the
    // manual one keeps the seconds, "02:07:09 PM".
    void beginningASlip() {
        QFETCH(QString, window);
        QFETCH(QString, firstTime);
        QFETCH(QString, laterTime);
        Env env;
        addVoucher(env.db(), {{"VoucherID", 1}, {"TransactionType", "Weight Slip"}, {"VchNo", 41}});
        env.clock.set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        auto w = openWindow(window);
        // Only the automatic window has Timer2. It stays idle until a slip is begun and then runs
        // every 100 ms.
        auto* timer = w->findChild<QTimer*>("Timer2");
        QCOMPARE(timer != nullptr, window == kAuto);
        if (timer) QVERIFY(!timer->isActive());
        // Other keys do nothing; Enter begins the slip and moves on.
        QComboBox* kind = combo(w.get(), "cboGrossTare");
        kind->setFocus();
        // Down only moves the kind from Gross to Tare; the slip number stays empty until Enter is
        // pressed.
        QTest::keyClick(kind, Qt::Key_Down);
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString());
        QCOMPARE(kind->currentText(), QString("Tare"));
        QTest::keyClick(kind, Qt::Key_Return);
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString("42"));
        QCOMPARE(w->FromTimeText(), firstTime);
        QTRY_COMPARE(QApplication::focusWidget(), box(w.get(), "txtVchNo"));
        if (timer) {
            QVERIFY(timer->isActive());
            QCOMPARE(timer->interval(), 100);
        }
        // Again, with nothing saved between: the same number, a fresh time.
        env.clock.set(QDateTime(QDate(2024, 3, 5), QTime(14, 9, 1)));
        kind->setFocus();
        QTest::keyClick(kind, Qt::Key_Return);
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString("42"));
        QCOMPARE(w->FromTimeText(), laterTime);
        QCOMPARE(w->ToTimeText(), QString());
    }

    // Enter walks the fields in order like Tab; the box entered last is the one highlighted,
    // and its text is selected.
    void focusAndEnter_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("chain");
        const QStringList middle = {"cboVehicleNo", "cboSupplierName", "cboItemName",
                                    "cboBuyerName", "txtBags", "txtWPB", "txtChallanNo",
                                    "txtGatePassNo", "dtpFromDate"};
        QTest::newRow("auto skips the weights")
            << kAuto
            << (QStringList{"cboGrossTare", "txtVchNo"} + middle +
                QStringList{"txtFirstCharges", "dtpToDate", "txtSecondCharges", "cmdSave"});
        QTest::newRow("manual reaches weights and times")
            << kManual
            << (QStringList{"cboGrossTare", "txtVchNo", "txtGrossWt", "txtTareWt", "txtBagsWt",
                            "txtNetWt"} +
                middle +
                QStringList{"txtFromTime", "txtFirstCharges", "dtpToDate", "txtToTime",
                            "txtSecondCharges", "cmdSave"});
    }
    // Each of the six boxes is given "12", so every line edit on the chain has text whose
    // selection can be checked. The manual window also gets a gross weight and an end time. Focus
    // starts on the kind box, which is not in kColoured, so no box is lit at the start.
    void focusAndEnter() {
        QFETCH(QString, window);
        QFETCH(QStringList, chain);
        Env env;
        auto w = openWindow(window);
        QCOMPARE(highlighted(w.get()), QStringList());
        for (const char* name : {"txtBags", "txtWPB", "txtChallanNo", "txtGatePassNo",
                                 "txtFirstCharges", "txtSecondCharges"})
            box(w.get(), name)->setText("12");
        if (window == kManual) {
            box(w.get(), "txtGrossWt")->setText("1500");
            w->SetToTimeText("03:00:00 PM");
        }
        combo(w.get(), "cboGrossTare")->setFocus();
        QString lit;
        // At each step the focused widget must be the next name in the chain. lit keeps the last
        // coloured box reached, because the date pickers, the kind box and the time boxes leave
        // the earlier highlight in place; reaching Save clears it.
        for (int i = 0; i < chain.size(); ++i) {
            QWidget* f = QApplication::focusWidget();
            QVERIFY(f);
            QCOMPARE(f->objectName(), chain.at(i));
            if (kColoured.contains(f->objectName()))
                lit = f->objectName();
            else if (f->objectName() == "cmdSave")
                lit.clear();
            QCOMPARE(highlighted(w.get()), lit.isEmpty() ? QStringList() : QStringList{lit});
            // Only non-empty line edits are checked for selection. QTRY retries the comparison, so
            // a selection that arrives after the focus change still passes.
            if (auto* edit = qobject_cast<QLineEdit*>(f); edit && !edit->text().isEmpty())
                QTRY_COMPARE(edit->selectedText(), edit->text());
            if (i + 1 < chain.size()) {
                QTest::keyClick(f, Qt::Key_Return);
                // Waits until the focus has left f, so the next step reads the widget Enter moved
                // to and not the old one.
                QTRY_VERIFY(QApplication::focusWidget() != f);
            }
        }
    }

    // Enter walks on to Save and then presses it: the slip is stored once, and the window goes
    // back to the kind box for the next slip.
    void enterOnSave_data() {
        QTest::addColumn<QString>("window");
        addBoth("Enter on Save");
    }
    // OT4 is set to N. Enter on the last charges box only moves to Save and stores nothing, so the
    // count is 0. Enter on Save then stores exactly one row, holding the gross weight of 15000.
    void enterOnSave() {
        QFETCH(QString, window);
        Env env;
        env.setOption("OT4", "N");
        auto w = openWindow(window);
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("15000");
        QLineEdit* charges = box(w.get(), "txtSecondCharges");
        charges->setFocus();
        QTest::keyClick(charges, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), button(w.get(), "cmdSave"));
        QCOMPARE(env.count(), 0);
        QTest::keyClick(button(w.get(), "cmdSave"), Qt::Key_Return);
        QCOMPARE(env.count(), 1);
        QCOMPARE(env.onlyRow().value("GrossWt").toDouble(), 15000.0);
        // Lets pending events run. The count must still be 1 afterwards, so the one key press
        // saved only once, and the focus must be back on the kind box.
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), combo(w.get(), "cboGrossTare"));
        QCOMPARE(env.count(), 1);
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    // Dates typed day, month, year into the date boxes, reached by Enter while November shows,
    // are the dates the boxes hold and the slip stores.
    void typedDates_data() {
        QTest::addColumn<QString>("window");
        addBoth("typed dates");
    }
    // The clock shows November 2025. "31122025" typed without separators must give 31 December
    // 2025. "29-02-2024", typed with separators, must give the leap day 29 February 2024. Only the
    // start date is read back from the stored row, as the first ten characters of its text.
    void typedDates() {
        QFETCH(QString, window);
        Env env;
        env.setOption("OT4", "N");
        env.clock.set(QDateTime(QDate(2025, 11, 20), QTime(9, 0)));
        auto w = openWindow(window);
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("15000");
        // Enter on the box before each picker moves the focus into the picker. The digits are
        // typed there, and a second Enter must move the focus out again.
        const auto typeDate = [&](const char* from, const char* picker, const QString& keys) {
            QLineEdit* previous = box(w.get(), from);
            previous->setFocus();
            QTest::keyClick(previous, Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w.get(), picker));
            QTest::keyClicks(QApplication::focusWidget(), keys);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(QApplication::focusWidget() != child<QWidget>(w.get(), picker));
        };
        typeDate("txtGatePassNo", "dtpFromDate", "31122025");
        typeDate("txtFirstCharges", "dtpToDate", "29-02-2024");
        QCOMPARE(child<QDateEdit>(w.get(), "dtpFromDate")->date(), QDate(2025, 12, 31));
        QCOMPARE(child<QDateEdit>(w.get(), "dtpToDate")->date(), QDate(2024, 2, 29));
        save(w.get());
        QCOMPARE(env.count(), 1);
        QCOMPARE(env.onlyRow().text("FromDate").left(10), QString("2025-12-31"));
    }

    // A click into a box highlights it too: the automatic window's read-only weights, and the
    // manual window's time box, which selects its text but leaves the highlight where it was.
    void clickInto_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("lit");
        QTest::newRow("read-only gross / auto") << kAuto << "txtGrossWt" << "txtGrossWt";
        QTest::newRow("net weight / manual") << kManual << "txtNetWt" << "txtNetWt";
        QTest::newRow("time box / manual") << kManual << "txtFromTime" << "txtGrossWt";
    }
    // The gross box is clicked first so that it holds the highlight. In the automatic window that
    // box is read-only and is still lit. Clicking the manual time box selects its text, which
    // SetFromTimeText filled, but the time box never takes the colour, so the gross box stays lit.
    void clickInto() {
        QFETCH(QString, window);
        QFETCH(QString, target);
        QFETCH(QString, lit);
        Env env;
        auto w = openWindow(window);
        box(w.get(), "txtGrossWt")->setText("1500");
        w->SetFromTimeText("09:00:00 AM");
        QTest::mouseClick(box(w.get(), "txtGrossWt"), Qt::LeftButton);
        QCOMPARE(highlighted(w.get()), QStringList{"txtGrossWt"});
        QLineEdit* t = box(w.get(), qPrintable(target));
        QTest::mouseClick(t, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), t);
        QCOMPARE(highlighted(w.get()), QStringList{lit});
        QTRY_COMPARE(t->selectedText(), t->text());
        // The Save button taking the focus leaves no box highlighted.
        button(w.get(), "cmdSave")->setFocus();
        QCOMPARE(highlighted(w.get()), QStringList());
    }

    // Without the main window's colours a window still works, with the delivered ones; a
    // colour text that is no number is reported, not fatal.
    void colourSettings() {
        Env env;
        modVoucherModify::FocusBackColor = QColor();
        modVoucherModify::NormalBackColor.clear();
        auto w = openWindow(kManual);
        QTest::mouseClick(box(w.get(), "txtBags"), Qt::LeftButton);
        QCOMPARE(box(w.get(), "txtBags")->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(box(w.get(), "txtWPB")->palette().color(QPalette::Base), kNormal);
        QCOMPARE(env.prompts.asked().size(), 0);
        modVoucherModify::NormalBackColor = "pale";
        QTest::mouseClick(box(w.get(), "txtWPB"), Qt::LeftButton);
        QCOMPARE(env.prompts.lastMessage().text,
                 ErrorBoxText(13, "Type mismatch", ErrorBoxForm::First));
        QVERIFY(w->isVisible());
    }

    void keyFilters_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            QTest::addRow("slip number / %s", k) << w << "txtVchNo" << "1a2 .5-" << "12.5";
            QTest::addRow("bags / %s", k) << w << "txtBags" << "x10kg" << "10";
            QTest::addRow("charges / %s", k) << w << "txtSecondCharges" << "+4,5" << "45";
            QTest::addRow("challan / %s", k) << w << "txtChallanNo" << "C'H#1[2]/3 a" << "CH12/3 a";
            QTest::addRow("gate pass / %s", k) << w << "txtGatePassNo" << "G'P" << "GP";
        }
        QTest::newRow("typed weight / manual") << kManual << "txtGrossWt" << "12t5.0" << "125.0";
        QTest::newRow("time takes anything / manual") << kManual << "txtFromTime" << "9'#a [x]" << "9'#a [x]";
    }
    // Types each row's text into a focused box and compares what remains. For example "1a2 .5-" in
    // the slip number keeps "12.5", and "C'H#1[2]/3 a" in the challan box drops the quote, the
    // hash and the brackets, leaving "CH12/3 a". The manual time box keeps every character.
    void keyFilters() {
        QFETCH(QString, window);
        QFETCH(QString, target);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Env env;
        auto w = openWindow(window);
        QLineEdit* b = box(w.get(), qPrintable(target));
        b->setFocus();
        QTest::keyClicks(b, typed);
        QCOMPARE(b->text(), kept);
    }

    // Save and Print by their Alt+letter from the number boxes, where typing ends.
    void shortcutsFromNumberBoxes_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("target");
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            for (const char* target : {"txtVchNo", "txtGrossWt", "txtTareWt", "txtBags", "txtWPB",
                                       "txtFirstCharges", "txtSecondCharges"})
                QTest::addRow("%s / %s", target, k) << w << target;
        }
    }
    // Alt+S from each number box must store one row with the gross weight of 1500. After
    // ModifyFields(1) returns true, Alt+P from the same box must write the printed PDF with no
    // prompt. It adds no second row and leaves the box text as it was.
    void shortcutsFromNumberBoxes() {
        QFETCH(QString, window);
        QFETCH(QString, target);
        Env env;
        auto w = openWindow(window);
        beginSlip(w.get());
        box(w.get(), "txtGrossWt")->setText("1500");
        QLineEdit* b = box(w.get(), qPrintable(target));
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(b, Qt::Key_S, Qt::AltModifier);
        // QTRY keeps comparing until the save has run, in case the shortcut is handled after
        // keyClick returns.
        QTRY_COMPARE(env.count(), qint64(1));
        QCOMPARE(env.onlyRow().number("GrossWt"), 1500.0);

        QVERIFY(w->ModifyFields(1));
        QTest::mouseClick(b, Qt::LeftButton);
        const QString shown = b->text();
        QTest::keyClick(b, Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(QFile::exists(env.printedPdf()));
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(env.count(), qint64(1));
        QCOMPARE(b->text(), shown);
    }

    void rightsHideSave_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("salesAdd");
        QTest::addColumn<QString>("purchaseAdd");
        QTest::addColumn<bool>("saveShown");
        QTest::newRow("Sales Add N / auto") << kAuto << "N" << "Y" << false;
        QTest::newRow("Sales Add N / manual") << kManual << "N" << "Y" << true;
        QTest::newRow("Purchase Add N / auto") << kAuto << "Y" << "N" << true;
        QTest::newRow("Purchase Add N / manual") << kManual << "Y" << "N" << false;
        QTest::newRow("no rows / auto") << kAuto << "" << "" << true;
        QTest::newRow("no rows / manual") << kManual << "" << "" << true;
        QTest::newRow("lower-case n / auto") << kAuto << "n" << "n" << true;
    }
    // From the data, an upper-case N on Sales Add hides Save only in the automatic window, and N
    // on Purchase Add hides it only in the manual one. With no rights rows, or with a lower-case n
    // in the automatic window, Save stays shown. In no case is a prompt raised.
    void rightsHideSave() {
        QFETCH(QString, window);
        QFETCH(QString, salesAdd);
        QFETCH(QString, purchaseAdd);
        QFETCH(bool, saveShown);
        Env env;
        if (!salesAdd.isEmpty()) env.setRights("Sales", salesAdd, "Y", "Y");
        if (!purchaseAdd.isEmpty()) env.setRights("Purchase", purchaseAdd, "Y", "Y");
        if (salesAdd.isEmpty()) holdPosition(env.db(), "NOBODY");
        auto w = openWindow(window);
        QCOMPARE(button(w.get(), "cmdSave")->isVisible(), saveShown);
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    void tarePickUp_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QVariant>("ot22");
        QTest::addColumn<QString>("tareBefore");
        QTest::addColumn<QString>("tareAfter");
        QTest::addColumn<QString>("netAfter");  // none while the slip has no tare
        const QVariant y("Y");
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            // A lower-case number still matches the stored upper-case vehicle.
            QTest::addRow("lower case, latest tare / %s", k) << w << "ka01ab1234" << y << "" << "5350" << "9650";
            QTest::addRow("OT22 N / %s", k) << w << "KA01AB1234" << QVariant("N") << ""
                                            << ""
                                            << "";
            QTest::addRow("OT22 Null / %s", k) << w << "KA01AB1234" << QVariant() << ""
                                               << ""
                                               << "";
            // A tare already in the box is kept, and the net is worked from it: 15000 - 800 =
            // 14200. A typed 0 counts as no tare and is replaced.
            QTest::addRow("tare already there / %s", k) << w << "KA01AB1234" << y << "800" << "800" << "14200";
            QTest::addRow("zero tare counts as empty / %s", k) << w << "KA01AB1234" << y << "0" << "5350" << "9650";
            QTest::addRow("no earlier tare / %s", k) << w << "MH04" << y << ""
                                                     << ""
                                                     << "";
            QTest::addRow("quote in the number / %s", k) << w << "PB'10" << y << "" << "3100.5" << "11899.5";
        }
    }
    // A gross weight of 15000 and the row's tare are set before the vehicle is typed. Enter on the
    // vehicle box then fills the tare and net weight, or leaves them as the row expects, raises no
    // prompt, and always moves on to the supplier box.
    void tarePickUp() {
        QFETCH(QString, window);
        QFETCH(QString, vehicle);
        QFETCH(QVariant, ot22);
        QFETCH(QString, tareBefore);
        QFETCH(QString, tareAfter);
        QFETCH(QString, netAfter);
        Env env;
        env.setOption("OT22", ot22);
        const QString slip = "Weight Slip";
        // KA01AB1234 has tares of 5200 (id 3), 5350 (id 5) and 0 (id 6), and the pick-up must give
        // 5350, so the zero row is passed over. The net is then 15000 - 5350 = 9650. MH04 has only
        // a zero tare, so nothing is filled. For PB'10, whose number holds a quote, the tare is
        // 3100.5 and the net is 11899.5.
        addVoucher(env.db(), {{"VoucherID", 3}, {"TransactionType", slip}, {"VehicleNo", "KA01AB1234"}, {"TareWt", 5200}});
        addVoucher(env.db(), {{"VoucherID", 5}, {"TransactionType", slip}, {"VehicleNo", "KA01AB1234"}, {"TareWt", 5350}});
        addVoucher(env.db(), {{"VoucherID", 6}, {"TransactionType", slip}, {"VehicleNo", "KA01AB1234"}, {"TareWt", 0}});
        addVoucher(env.db(), {{"VoucherID", 7}, {"TransactionType", slip}, {"VehicleNo", "PB'10"}, {"TareWt", 3100.5}});
        addVoucher(env.db(), {{"VoucherID", 8}, {"TransactionType", slip}, {"VehicleNo", "MH04"}, {"TareWt", 0}});
        auto w = openWindow(window);
        box(w.get(), "txtGrossWt")->setText("15000");
        box(w.get(), "txtTareWt")->setText(tareBefore);
        QComboBox* v = combo(w.get(), "cboVehicleNo");
        v->setFocus();
        QTest::keyClicks(v, vehicle);
        QCOMPARE(v->currentText(), vehicle);
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(box(w.get(), "txtTareWt")->text(), tareAfter);
        QCOMPARE(box(w.get(), "txtNetWt")->text(), netAfter);
        QTRY_COMPARE(QApplication::focusWidget(), combo(w.get(), "cboSupplierName"));
    }

    // A vehicle number that begins a stored one is entered by taking the completion away; Enter
    // then finds no tare, as no slip of that vehicle has one.
    void shortenedNameStays_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QKeySequence>("key");
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            QTest::addRow("Backspace / %s", k) << w << QKeySequence(Qt::Key_Backspace);
            QTest::addRow("Delete / %s", k) << w << QKeySequence(Qt::Key_Delete);
            QTest::addRow("Cut / %s", k) << w << QKeySequence(QKeySequence::Cut);
        }
    }
    // Typing "HR 26 T" completes to the stored "HR 26 T 1" with " 1" selected. Backspace, Delete
    // or Cut removes that selected completion and leaves the typed text. A further Backspace gives
    // "HR 26 " with no new completion, and typing "T" completes again.
    void shortenedNameStays() {
        QFETCH(QString, window);
        QFETCH(QKeySequence, key);
        Env env;
        env.setOption("OT22", "Y");
        addVoucher(env.db(), {{"VoucherID", 12},
                              {"TransactionType", "Weight Slip"},
                              {"VehicleNo", "HR 26 T 1"},
                              {"TareWt", 7450}});
        auto w = openWindow(window);
        box(w.get(), "txtGrossWt")->setText("15000");
        QComboBox* v = combo(w.get(), "cboVehicleNo");
        v->setFocus();
        QTest::keyClicks(v, "HR 26 T");
        QCOMPARE(v->currentText(), QString("HR 26 T 1"));
        QCOMPARE(v->lineEdit()->selectedText(), QString(" 1"));
        QTest::keySequence(v, key);
        QCOMPARE(v->currentText(), QString("HR 26 T"));
        // A further shortening leaves what remains too; typing completes again.
        QTest::keyClick(v, Qt::Key_Backspace);
        QCOMPARE(v->currentText(), QString("HR 26 "));
        QTest::keyClicks(v, "T");
        QCOMPARE(v->currentText(), QString("HR 26 T 1"));
        QTest::keySequence(v, key);
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(v->currentText(), QString("HR 26 T"));
        QCOMPARE(box(w.get(), "txtTareWt")->text(), QString());
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    void tarePickUpFailure_data() {
        QTest::addColumn<QString>("window");
        addBoth("lost table");
    }
    // The Voucher table is renamed after the window opens, so the tare query made on Enter fails.
    // Exactly one prompt must appear, its text starting with error number 1 and the database
    // message, while the tare stays empty and the window stays open.
    void tarePickUpFailure() {
        QFETCH(QString, window);
        Env env;
        env.setOption("OT22", "Y");
        auto w = openWindow(window);
        env.db().executeScript("ALTER TABLE Voucher RENAME TO VoucherGone;");
        QComboBox* v = combo(w.get(), "cboVehicleNo");
        v->setFocus();
        QTest::keyClicks(v, "KA01");
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(env.prompts.asked().size(), 1);
        const QString text = env.prompts.lastMessage().text;
        // QVERIFY2 prints the whole message text if the start does not match.
        QVERIFY2(text.startsWith("Error No. : 1\rno such table: Voucher"), qPrintable(text));
        QCOMPARE(box(w.get(), "txtTareWt")->text(), QString());
        QVERIFY(w->isVisible());
    }

    // Saves refill the four lists with the distinct stored values, which complete what is typed.
    void nameLists_data() {
        QTest::addColumn<QString>("window");
        addBoth("lists");
    }
    // At opening the supplier list holds one name, Zenith Mills. It comes from the stored weight
    // slip; the Sales Invoice row's supplier is left out. Three saves, one of them repeating
    // Zenith Mills, must leave three distinct names in sorted order. The buyer list has three
    // entries, "Buyer S", "Buyer A" and "Buyer Z".
    void nameLists() {
        QFETCH(QString, window);
        Env env;
        addVoucher(env.db(), {{"VoucherID", 1}, {"TransactionType", "Weight Slip"},
                              {"SupplierName", "Zenith Mills"}, {"ItemName", "Rice"}});
        addVoucher(env.db(), {{"VoucherID", 2}, {"TransactionType", "Sales Invoice"},
                              {"SupplierName", "Other Books"}});
        auto w = openWindow(window);
        QComboBox* supplier = combo(w.get(), "cboSupplierName");
        QCOMPARE(supplier->count(), 1);
        for (const QString name : {"Sunrise Traders", "Anand & Co", "Zenith Mills"}) {
            beginSlip(w.get());
            box(w.get(), "txtGrossWt")->setText("1500");
            supplier->setEditText(name);
            combo(w.get(), "cboBuyerName")->setEditText("Buyer " + name.left(1));
            save(w.get());
        }
        QStringList items;
        for (int i = 0; i < supplier->count(); ++i) items << supplier->itemText(i);
        QCOMPARE(items, QStringList({"Anand & Co", "Sunrise Traders", "Zenith Mills"}));
        QCOMPARE(combo(w.get(), "cboBuyerName")->count(), 3);
        // Slips saved without an item add the empty text to that list.
        QCOMPARE(combo(w.get(), "cboItemName")->itemText(0), QString());
        QCOMPARE(combo(w.get(), "cboItemName")->itemText(1), QString("Rice"));
        // After the last save the supplier box is empty.
        QCOMPARE(supplier->currentText(), QString());
        supplier->setFocus();
        // Completion ignores case but keeps what was typed. "su" becomes "sunrise Traders", with
        // the rest of the name selected.
        QTest::keyClicks(supplier, "su");
        QCOMPARE(supplier->currentText(), QString("sunrise Traders"));
        QCOMPARE(supplier->lineEdit()->selectedText(), QString("nrise Traders"));
    }

    // A very long stored or typed name sizes neither its list nor the window.
    void longNamesKeepTheLayout_data() {
        QTest::addColumn<QString>("window");
        addBoth("5000 characters");
    }
    void longNamesKeepTheLayout() {
        QFETCH(QString, window);
        Env env;
        // The plain size hint is taken from a window opened before any long names are stored.
        const QSize plain = openWindow(window)->sizeHint();
        const QString longName = QString(5000, 'W');
        // All four name fields hold 5000 'W' characters, so every list receives the long text.
        addVoucher(env.db(), {{"VoucherID", 1},
                              {"TransactionType", "Weight Slip"},
                              {"VehicleNo", longName},
                              {"SupplierName", longName},
                              {"ItemName", longName},
                              {"BuyerName", longName}});
        auto w = openWindow(window);
        QComboBox* buyer = combo(w.get(), "cboBuyerName");
        QCOMPARE(buyer->itemText(0), longName);
        // The size a window opens at in the main window is its size hint.
        QCOMPARE(w->sizeHint(), plain);
        const QSize boxHint = buyer->sizeHint();
        // A long typed text must leave both the box hint and the window hint unchanged.
        buyer->setEditText(longName);
        QCOMPARE(buyer->sizeHint(), boxHint);
        QCOMPARE(w->sizeHint(), plain);
    }

    void close_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("mdi");
        QTest::newRow("standalone / auto") << kAuto << false;
        QTest::newRow("standalone / manual") << kManual << false;
        QTest::newRow("MDI child / auto") << kAuto << true;
        QTest::newRow("MDI child / manual") << kManual << true;
    }
    // QPointer w becomes null once the form is deleted, which is how the second Close is seen to
    // destroy it. The raw pointer goes to ShowForm; with an MDI area set, the form becomes its one
    // subwindow.
    void close() {
        QFETCH(QString, window);
        QFETCH(bool, mdi);
        Env env;
        QMdiArea area;
        if (mdi) {
            area.resize(1100, 800);
            area.show();
            QVERIFY(QTest::qWaitForWindowExposed(&area));
            SetMdiArea(&area);
        }
        // Both windows are cast to the common SlipForm, so the same code below drives either one.
        SlipForm* raw = window == kAuto ? static_cast<SlipForm*>(new frmMilkPurchase)
                                        : static_cast<SlipForm*>(new frmManual);
        QPointer<SlipForm> w(raw);
        ShowForm(raw);
        if (mdi) QCOMPARE(area.subWindowList().size(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(raw));
        beginSlip(raw);
        auto* timer = raw->findChild<QTimer*>("Timer2");
        // With the pending-slip search showing, Close only hides it.
        auto* search = child<QGroupBox>(raw, "fraSearch");
        search->show();
        // The first Close, with the search frame showing, only hides the frame. The window stays
        // open, and in the automatic window Timer2 keeps running.
        click(button(raw, "cmdClose"));
        QVERIFY(search->isHidden());
        QVERIFY(raw->isVisible());
        if (timer) QVERIFY(timer->isActive());
        click(button(raw, "cmdClose"));
        // QTRY retries, so the check also passes if the deletion happens later in the event loop.
        QTRY_VERIFY(w.isNull());
        if (mdi) QTRY_COMPARE(area.subWindowList().size(), 0);
        QCOMPARE(env.prompts.asked().size(), 0);
        // Clears the area set above before the local QMdiArea goes out of scope.
        SetMdiArea(nullptr);
    }

    // Closed by its button or by the title bar, the automatic window stops polling.
    void closeStopsThePolling_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Close button") << true;
        QTest::newRow("title bar") << false;
    }
    // The automatic window is built on the stack, and a slip is begun so that Timer2 runs. Both
    // the Close button and QWidget::close, which stands for the title bar, must hide the window
    // and stop the timer.
    void closeStopsThePolling() {
        QFETCH(bool, byButton);
        Env env;
        frmMilkPurchase w;
        w.show();
        beginSlip(&w);
        auto* timer = w.findChild<QTimer*>("Timer2");
        QVERIFY(timer->isActive());
        if (byButton)
            click(button(&w, "cmdClose"));
        else
            w.close();
        QVERIFY(!w.isVisible());
        QVERIFY(!timer->isActive());
    }

    // Loading a stored row: numbers as plain digits, Null guards where the window has them; a
    // row with a field the window cannot take changes nothing at all.
    void showSlip_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("nullField");
        QTest::addColumn<bool>("fails");
        for (const QString& w : {kAuto, kManual}) {
            const char* k = w == kAuto ? "auto" : "manual";
            QTest::addRow("complete row / %s", k) << w << "" << false;
            QTest::addRow("Null challan and gate pass / %s", k) << w << "PurchaseBillNo" << false;
            QTest::addRow("Null gross weight / %s", k) << w << "GrossWt" << true;
        }
        QTest::newRow("Null first time / auto") << kAuto << "FromTime" << true;
        QTest::newRow("Null first time / manual") << kManual << "FromTime" << false;
    }
    // Stores a full slip with VoucherID 15 and loads it into the window. nullField names the one
    // field set to Null, and the PurchaseBillNo rows also blank GRRRNo. In both windows a Null
    // gross weight throws RuntimeError 94. A Null start time throws in the automatic window only;
    // the manual one leaves the time empty.
    void showSlip() {
        QFETCH(QString, window);
        QFETCH(QString, nullField);
        QFETCH(bool, fails);
        Env env;
        Fields f = {{"VoucherID", 15}, {"TransactionType", "Weight Slip"}, {"OT1", "Auto"},
                    {"GrossTare", "Gross"}, {"VchNo", 12}, {"FromDate", "2024-03-05"},
                    {"ToDate", "2024-03-06"}, {"FromTime", "09:05 AM"}, {"ToTime", "03:07 PM"},
                    {"GrossWt", 15200.0}, {"TareWt", 5200.0}, {"BagsWt", 25.0}, {"NetWt", 9975.0},
                    {"VehicleNo", "KA01"}, {"SupplierName", "S"}, {"Bags", 10.0}, {"WPB", 2.5},
                    {"ItemName", "I"}, {"BuyerName", "B"}, {"FirstCharges", 30.0},
                    {"SecondCharges", 12.5}, {"PurchaseBillNo", "CH"}, {"GRRRNo", "GP"}};
        // The binding is by reference, so the assignment changes the values held in f before the
        // row is stored.
        for (auto& [name, value] : f)
            if (name == nullField || (nullField == "PurchaseBillNo" && name == "GRRRNo"))
                value = QVariant();
        addVoucher(env.db(), f);
        auto w = openWindow(window);
        bool failed = false;
        try {
            showStored(w.get(), 15);
        } catch (const RuntimeError& e) {
            failed = true;
            QCOMPARE(e.number(), 94L);
        }
        QCOMPARE(failed, fails);
        // When loading throws, the voucher id, slip number, gross weight and start time must all
        // still be empty, so no part of the row was shown.
        if (fails) {
            QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString());
            QCOMPARE(box(w.get(), "txtVchNo")->text(), QString());
            QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString());
            QCOMPARE(w->FromTimeText(), QString());
            return;
        }
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("15"));
        QCOMPARE(box(w.get(), "txtVchNo")->text(), QString("12"));
        QCOMPARE(child<QDateEdit>(w.get(), "dtpFromDate")->date(), QDate(2024, 3, 5));
        QCOMPARE(w->FromTimeText(), nullField == "FromTime" ? QString() : QString("09:05 AM"));
        // Stored doubles are shown as plain digits: 15200.0 as "15200", while 2.5 and 12.5 keep
        // their fraction.
        QCOMPARE(box(w.get(), "txtGrossWt")->text(), QString("15200"));
        QCOMPARE(box(w.get(), "txtBagsWt")->text(), QString("25"));
        QCOMPARE(box(w.get(), "txtNetWt")->text(), QString("9975"));
        QCOMPARE(box(w.get(), "txtWPB")->text(), QString("2.5"));
        QCOMPARE(box(w.get(), "txtSecondCharges")->text(), QString("12.5"));
        QCOMPARE(combo(w.get(), "cboVehicleNo")->currentText(), QString("KA01"));
        QCOMPARE(child<QDateEdit>(w.get(), "dtpToDate")->date(), QDate(2024, 3, 6));
        QCOMPARE(w->ToTimeText(), QString("03:07 PM"));
        const bool nulls = nullField == "PurchaseBillNo";
        QCOMPARE(box(w.get(), "txtChallanNo")->text(), nulls ? QString() : QString("CH"));
        QCOMPARE(box(w.get(), "txtGatePassNo")->text(), nulls ? QString() : QString("GP"));
    }
};

// QTEST_MAIN creates the application and runs each private slot, feeding every test the rows of
// its matching _data slot. The moc include that follows is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(tst_SlipWindows)
#include "tst_slipwindows.moc"
