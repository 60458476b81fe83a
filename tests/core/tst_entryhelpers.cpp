/*
 * Tests the entry helpers on real widgets driven by QTest key and mouse events. It covers the key
 * filters attached to line edits, EnterAsTab moving the focus, DatePicker typing and leaving,
 * filling a combo box from SQL, combo autocompletion, centring a form and striped list colours.
 * Many of the tests show the window and wait for it to become active or exposed before typing, so
 * that focus changes and shortcuts act as they would for a user. The fillCombo test writes rows
 * into the company database of a TestHome and uses ScriptedPrompter to count and inspect the error
 * prompts.
 */
#include "core/datepicker.h"
#include "core/dbmodule.h"
#include "core/keyfilters.h"
#include "core/listhelpers.h"
#include "core/modcombo.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace tolvane;

namespace {
using Filter = void (*)(int&);
// Maps the name in a data row to a filter function; any other name, "safe" included, falls through
// to SafeTextKeyPress.
Filter filterNamed(const QString& name) {
    if (name == "numeric") return dbModule::NumericKeyPress;
    if (name == "phone") return dbModule::PhoneKeyPress;
    if (name == "yesno") return dbModule::YesNoKeyPress;
    return dbModule::SafeTextKeyPress;
}

// Types text key by key; characters outside ASCII come as the keyboard sends them, text only.
void typeInto(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            // Only a press is sent, carrying the character as text with Key_unknown, so a filter
            // must judge by the event text rather than the key code.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
}
}  // namespace

class tst_EntryHelpers : public QObject {
    Q_OBJECT
private slots:
    // Each key is typed into a real box after "1"; the box shows what got through.
    void filters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Numeric keeps digits and the point only, and refuses the characters /, -, comma, letters
        // and space. Phone also keeps - and the comma but refuses / and space. Yes/no keeps only
        // y, Y, n and N. Safe text drops ', #, [ and ] but keeps space and é.
        QTest::newRow("numeric digits and point") << "numeric" << "12.5" << "12.5";
        QTest::newRow("numeric refuses") << "numeric" << "/-,a A" << "";
        QTest::newRow("numeric non-ascii") << "numeric" << "\u00e9\u0663" << "";
        QTest::newRow("phone") << "phone" << "98-76,5.4/ x" << "98-76,5.4";
        QTest::newRow("yes/no") << "yesno" << "yYnNx1 " << "yYnN";
        QTest::newRow("safe text") << "safe" << "a'b#c[d]e f\u00e9" << "abcde f\u00e9";
    }
    void filters() {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QLineEdit box;
        KeyPressFilter::attach(&box, filterNamed(filter));
        typeInto(&box, typed);
        // The box must hold exactly the characters the filter let through, in typed order.
        QCOMPARE(box.text(), kept);
    }

    // The filters judge typed characters only: editing keys, the clipboard keys and a button's
    // Alt+letter work in every box; a paste goes in only when each of its characters would.
    void controlKeys_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("kept");     // a character the filter keeps
        QTest::addColumn<QString>("refused");  // a paste with one character it refuses
        // Trace for numeric: "12" becomes "1" after Backspace, then "17" after pasting "7";
        // pasting "7a" changes nothing, then select-all and typing give "7", and a Left plus
        // typing gives "77".
        QTest::newRow("numeric") << "numeric" << "12" << "7" << "7a";
        QTest::newRow("phone") << "phone" << "12" << "7" << "7 ";
        QTest::newRow("yesno") << "yesno" << "YN" << "y" << "y1";
        QTest::newRow("safe text") << "safe" << "12" << "x" << "x#";
    }
    void controlKeys() {
        QFETCH(QString, filter);
        QFETCH(QString, start);
        QFETCH(QString, kept);
        QFETCH(QString, refused);
        QWidget w;
        auto* box = new QLineEdit(&w);
        auto* next = new QLineEdit(&w);
        auto* save = new QPushButton("&Save", &w);
        int saves = 0;
        connect(save, &QPushButton::clicked, [&] { ++saves; });
        new QVBoxLayout(&w);
        for (QWidget* c : {static_cast<QWidget*>(box), static_cast<QWidget*>(next),
                           static_cast<QWidget*>(save)})
            w.layout()->addWidget(c);
        KeyPressFilter::attach(box, filterNamed(filter));
        w.show();
        w.activateWindow();
        // Waits for activation so that the focus moves and the button's Alt shortcut act on a live
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        box->setFocus();
        box->setText(start);
        // end(false) puts the cursor after the last character without selecting, so Backspace
        // removes just that one character.
        box->end(false);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), start.left(1));
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(kept);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->text(), start.left(1) + kept);
        clipboard->setText(refused);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // Both paste shortcuts are tried, and neither may insert a paste that holds a refused
        // character.
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(box->text(), start.left(1) + kept);
        // Select all and retype; the cursor keys move; copy and cut take the text.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, kept);
        QCOMPARE(box->text(), kept);
        QTest::keyClick(box, Qt::Key_Left);
        QTest::keyClicks(box, kept);
        // Left puts the cursor at 0, and typing one character leaves it at 1 with the text now
        // kept twice.
        QCOMPARE(box->cursorPosition(), 1);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), kept + kept);
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(box->text(), QString());
        // Cut empties the box and leaves the cut text, kept twice, on the clipboard.
        QCOMPARE(clipboard->text(), kept + kept);
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(next->hasFocus());
        // A button's Alt+letter presses it from the box.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
        // QTRY_COMPARE retries until its timeout, because the shortcut's click may arrive after
        // keyClick returns.
        QTRY_COMPARE(saves, 1);
        // Alt+S presses the button without typing an "s" into the box.
        QCOMPARE(box->text(), QString());
    }

    void enterMovesOnAfterTheControl() {
        QWidget w;
        new QVBoxLayout(&w);
        auto* first = new QLineEdit(&w);
        auto* second = new QLineEdit(&w);
        w.layout()->addWidget(first);
        w.layout()->addWidget(second);
        int returnsSeen = 0;
        connect(first, &QLineEdit::returnPressed, [&] { ++returnsSeen; });
        EnterAsTab::install(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Asked outside the handling of an Enter, keeping the focus means nothing.
        EnterAsTab::keepFocus(&w);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        // The control's own returnPressed still fires once before the focus moves on.
        QCOMPARE(returnsSeen, 1);
        // The focus move may come after the key event, so the check retries.
        QTRY_VERIFY(second->hasFocus());
        // A control whose own Enter handling places the focus keeps it there.
        connect(second, &QLineEdit::returnPressed, [&] {
            first->setFocus();
            EnterAsTab::keepFocus(&w);
        });
        QTest::keyClick(second, Qt::Key_Return);
        // Lets any queued focus move run before checking that the handler's placement stuck.
        QCoreApplication::processEvents();
        QVERIFY(first->hasFocus());
        // A box outside the window is not affected.
        QLineEdit other;
        other.show();
        other.activateWindow();
        other.setFocus();
        QTest::keyClick(&other, Qt::Key_Return);
        QTest::qWait(20);
        // Which of these two holds the focus depends on which window is active; the only rule
        // checked is that first did not gain it.
        QVERIFY(second->hasFocus() || other.hasFocus());
        QVERIFY(!first->hasFocus());
    }

    // Enter on a focused push button presses it once, whether or not the button takes Enter
    // itself, and leaves the focus on it; a check box is a box, and Enter moves on from it.
    void enterPressesAFocusedButton_data() {
        QTest::addColumn<bool>("autoDefault");
        // Both settings of autoDefault must give a single click per Enter.
        QTest::newRow("plain button") << false;
        QTest::newRow("auto-default button") << true;
    }
    void enterPressesAFocusedButton() {
        QFETCH(bool, autoDefault);
        QWidget w;
        new QVBoxLayout(&w);
        auto* check = new QCheckBox("Pending", &w);
        auto* save = new QPushButton("&Save", &w);
        auto* next = new QPushButton("&Next", &w);
        save->setAutoDefault(autoDefault);
        for (QWidget* c : {static_cast<QWidget*>(check), static_cast<QWidget*>(save),
                           static_cast<QWidget*>(next)})
            w.layout()->addWidget(c);
        int saves = 0, nexts = 0;
        connect(save, &QPushButton::clicked, [&] { ++saves; });
        connect(next, &QPushButton::clicked, [&] { ++nexts; });
        EnterAsTab::install(&w);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        check->setFocus();
        QTest::keyClick(check, Qt::Key_Return);
        // Enter on the check box moves the focus on without pressing save and, as the final check
        // shows, without toggling the box.
        QTRY_VERIFY(save->hasFocus());
        QCOMPARE(saves, 0);
        QTest::keyClick(save, Qt::Key_Return);
        // Checked at once and equal to 1, so the click happens during the key event and is not
        // doubled when the button also takes Enter itself.
        QCOMPARE(saves, 1);
        QTest::qWait(20);
        // The short wait lets any late focus move happen before checking that the focus stayed on
        // save.
        QVERIFY(save->hasFocus());
        QTest::keyClick(save, Qt::Key_Space);
        QCOMPARE(saves, 2);
        QCOMPARE(nexts, 0);
        QVERIFY(check->isChecked() == false);
    }

    // A date is typed in the order the box shows it and is taken as typed, never fitted to the
    // month or year on show; what can be no date is refused and Tab does not leave it. In the
    // keys, \b is Backspace and \x1b Escape.
    void datePickerTyping_data() {
        // Each row gives the date on show, the keys to type, the text expected after a Tab,
        // whether Tab leaves the picker, and whether the picker was entered by Shift+Tab.
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");  // after the keys and a Tab
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("backwards");  // entered by Shift+Tab
        const QDate nov(2025, 11, 20), mar(2025, 3, 5);
        // February 29 of 2024 is accepted while March 2025 is on show, because the typed year
        // decides whether the day exists.
        QTest::newRow("29th of February while a common year shows")
            << mar << "29022024"
            << "29-02-2024" << true << false;
        QTest::newRow("31st of December while November shows") << nov << "31122025"
                                                               << "31-12-2025" << true << false;
        QTest::newRow("with separators") << nov << "31-12-2025"
                                         << "31-12-2025" << true << false;
        // Single digits are padded and slashes act as separators, so 5/3/2024 shows 05-03-2024.
        QTest::newRow("single digits and slashes") << nov << "5/3/2024"
                                                   << "05-03-2024" << true << false;
        // A day alone keeps the shown month and year, so 7 with November 2025 gives 07-11-2025.
        QTest::newRow("the day alone") << nov << "7"
                                       << "07-11-2025" << true << false;
        // The two Backspaces remove "02", after which 12 and 2025 complete 31-12-2025.
        QTest::newRow("mended by Backspace") << nov << "3102\b\b1122025"
                                             << "31-12-2025" << true << false;
        QTest::newRow("31st of February refused") << mar << "31022024"
                                                  << "31-0-2025" << false << false;
        // The last "3" is refused because 29-02-2023 is no date, so the year stays at 202 and Tab
        // stays in the picker.
        QTest::newRow("29th of February of a common year refused") << mar << "29022023"
                                                                   << "29-02-202" << false << false;
        // With only the day typed, 31 meets the November on show, which has no 31st, so the picker
        // holds the focus.
        QTest::newRow("31st of the November on show is no date") << nov << "31"
                                                                 << "31-11-2025" << false << false;
        QTest::newRow("entered by Shift+Tab") << nov << "31122025"
                                              << "31-12-2025" << true << true;
        // Escape after partial typing restores the shown 20-11-2025, and Tab then leaves.
        QTest::newRow("Escape gives the date back") << nov << "3102\x1b"
                                                    << "20-11-2025" << true << false;
    }
    void datePickerTyping() {
        QFETCH(QDate, shown);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(bool, leaves);
        QFETCH(bool, backwards);
        QWidget w;
        new QVBoxLayout(&w);
        auto* before = new QLineEdit(&w);
        auto* picker = new DatePicker(&w);
        auto* after = new QLineEdit(&w);
        for (QWidget* c : {static_cast<QWidget*>(before), static_cast<QWidget*>(picker),
                           static_cast<QWidget*>(after)})
            w.layout()->addWidget(c);
        picker->setDisplayFormat("dd-MM-yyyy");
        picker->setDate(shown);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // For backward rows the picker is reached from the box after it with Shift+Tab; otherwise
        // from the box before it with Tab.
        QLineEdit* from = backwards ? after : before;
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(picker->hasFocus());
        QTest::keyClicks(picker, keys);
        QTest::keyClick(picker, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(picker->hasFocus(), !leaves);
        // The text on show is read from the picker's child line edit, which keeps partial typing
        // that date() does not.
        QCOMPARE(picker->findChild<QLineEdit*>()->text(), text);
        // The box holds the typed date once it is one; until then the date it had.
        QCOMPARE(picker->date(), leaves ? QDate::fromString(text, "dd-MM-yyyy") : shown);
        QCOMPARE(picker->unfinished(), !leaves);
        // Rows whose date was accepted end here; the rest go on to check a refused entry.
        if (leaves) return;
        // Leaving by the mouse keeps the typing on show, unfinished, for a command to refuse;
        // coming back by the keyboard it is still there, and Escape gives the date back.
        QTest::mouseClick(after, Qt::LeftButton);
        // The focus is also set with the mouse reason, so the picker is left the way a click
        // leaves it.
        after->setFocus(Qt::MouseFocusReason);
        QCOMPARE(picker->findChild<QLineEdit*>()->text(), text);
        QVERIFY(picker->unfinished());
        QCOMPARE(picker->date(), shown);
        // Shift+Tab from the next box brings the focus back with the unfinished typing still on
        // show.
        QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(picker->hasFocus());
        QCOMPARE(picker->findChild<QLineEdit*>()->text(), text);
        QTest::keyClick(picker, Qt::Key_Escape);
        // Escape puts back the shown date in the display format and clears the unfinished state.
        QCOMPARE(picker->findChild<QLineEdit*>()->text(), shown.toString("dd-MM-yyyy"));
        QVERIFY(!picker->unfinished());
        QCOMPARE(picker->date(), shown);
    }

    void fillCombo_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("addNA");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("error");
        const QString vehicles = "SELECT VehicleNo FROM Voucher ORDER BY VoucherID";
        // "WHERE 0" returns no rows, so only N.A. can appear, and only when addNA asks for it.
        QTest::newRow("no rows") << "SELECT VehicleNo FROM Voucher WHERE 0" << false << QStringList{} << false;
        QTest::newRow("no rows with N.A.") << "SELECT VehicleNo FROM Voucher WHERE 0" << true << QStringList{"N.A."} << false;
        // The rows hold KA01, null, empty text and KA01 again in VoucherID order: the null is
        // dropped, while the empty text and the repeated KA01 are listed after N.A.
        QTest::newRow("Null skipped, duplicates kept") << vehicles << true
                                                      << QStringList{"N.A.", "KA01", "", "KA01"} << false;
        // The bad column makes the query fail, so the combo keeps its earlier item and one prompt
        // is raised.
        QTest::newRow("failing query keeps the list") << "SELECT Nope FROM Voucher" << false
                                                      << QStringList{"old"} << true;
    }
    void fillCombo() {
        QFETCH(QString, sql);
        QFETCH(bool, addNA);
        QFETCH(QStringList, items);
        QFETCH(bool, error);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        // Opens the company database inside this TestHome; Company() then returns it for adding
        // the voucher rows.
        dbModule::OpenCompanyDatabase();
        auto& db = dbModule::Company();
        int id = 0;
        for (const QVariant& v : {QVariant("KA01"), QVariant(), QVariant(""), QVariant("KA01")})
            db.addRow("Voucher", {{"VoucherID", ++id}, {"VehicleNo", v}});
        QComboBox combo;
        combo.addItem("old");
        modCombo::FillCombo(&combo, sql, addNA);
        QStringList got;
        for (int i = 0; i < combo.count(); ++i) got << combo.itemText(i);
        QCOMPARE(got, items);
        // A successful fill replaces "old" and leaves nothing selected; after a failure "old"
        // stays current.
        QCOMPARE(combo.currentText(), error ? QString("old") : QString());
        QCOMPARE(prompts.asked().size(), error ? 1 : 0);
        if (error) {
            // The prompt text starts with "1" and a carriage return and names the failing column,
            // and it carries no icon.
            QVERIFY(prompts.lastMessage().text.startsWith("1\r"));
            QVERIFY(prompts.lastMessage().text.contains("Nope"));
            QCOMPARE(prompts.lastMessage().icon, Icon::None);
        }
    }

    void autoComplete() {
        QComboBox combo;
        // lineEdit() is non-null only for an editable combo, so after AttachAutoComplete the combo
        // must be editable.
        modCombo::AttachAutoComplete(&combo);
        combo.addItems({"Abbot", "Abc"});
        // Index -1 starts the edit empty, so typing builds the text from nothing.
        combo.setCurrentIndex(-1);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QLineEdit* edit = combo.lineEdit();
        QTest::keyClicks(&combo, "a");
        // "a" completes to the first match, Abbot, keeping the letters typed in their own case and
        // selecting the added part, so the next key replaces it.
        QCOMPARE(edit->text(), QString("abbot"));
        QCOMPARE(edit->selectedText(), QString("bbot"));
        QTest::keyClicks(&combo, "b");
        QCOMPARE(edit->text(), QString("abbot"));
        QCOMPARE(edit->selectedText(), QString("bot"));
        QTest::keyClicks(&combo, "c");
        // "abc" matches Abc in full, so nothing is selected; "abcd" matches no item and stays as
        // typed.
        QCOMPARE(edit->text(), QString("abc"));
        QCOMPARE(edit->selectedText(), QString());
        QTest::keyClicks(&combo, "d");
        QCOMPARE(edit->text(), QString("abcd"));
        // Enter never puts typed text into the list.
        QTest::keyClick(&combo, Qt::Key_Return);
        QCOMPARE(combo.count(), 2);
        // Text set by the program is never lengthened.
        combo.setEditText("A");
        QCOMPARE(combo.currentText(), QString("A"));
        // Completion is done without a QCompleter on the combo.
        QVERIFY(combo.completer() == nullptr);
    }

    void centreAndStripes() {
        QWidget w;
        w.resize(300, 200);
        modFunction::CenterForm(&w);
        const QRect s = w.screen()->geometry();
        // Halving both sides lets a one-pixel rounding pass when both values fall in the same
        // pair; for example 960 and 961 both give 480.
        QCOMPARE(w.frameGeometry().center().x() / 2, s.center().x() / 2);
        QWidget big;
        big.resize(s.width() + 200, s.height() + 100);
        modFunction::CenterForm(&big);
        // A form larger than the screen is still centred and not clamped, so its left edge lies
        // before the screen's.
        QVERIFY(big.x() < s.x());

        QTreeWidget lv;
        // With false the given colour becomes the alternate row colour.
        AltLVBackground(&lv, false, QColor(200, 220, 255));
        QVERIFY(lv.alternatingRowColors());
        QCOMPARE(lv.palette().color(QPalette::AlternateBase), QColor(200, 220, 255));
        const QColor base = lv.palette().color(QPalette::Base);
        // With true, Base and AlternateBase are swapped from the palette's current colours; the
        // invalid colour passed here plays no part.
        AltLVBackground(&lv, true, QColor());
        QCOMPARE(lv.palette().color(QPalette::Base), QColor(200, 220, 255));
        QCOMPARE(lv.palette().color(QPalette::AlternateBase), base);
    }
};

QTEST_MAIN(tst_EntryHelpers)
#include "tst_entryhelpers.moc"
