/*
 * Drives the converter window with simulated keys and mouse moves, then checks what its boxes
 * show, what its status bar says and what it copies to the clipboard. Helpers find controls by
 * object name, clear and type into a box, pick a tab by its Quantity and read a tab's boxes in
 * UnitsOf order. Most tests open a window on their own UnitConverter, so their values are
 * separate. The Esc test instead uses the program's values. Cleanup closes and deletes every
 * window before the next test.
 */
#include "core/forms.h"
#include "tests/support/testsupport.h"
#include "utilities/frmconversions.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace tolvane;

namespace {

using test::child;

QLineEdit* box(QWidget* w, const QString& name) {
    return child<QLineEdit>(w, name);
}
// Reads the message the window's status bar currently shows, which is empty when it shows none.
QString status(QWidget* w) {
    return child<QStatusBar>(w, "StatusBar")->currentMessage();
}

// Moves the pointer onto the control. A move to where the pointer already is sends nothing,
// so it arrives from a point beside.
void hover(QWidget* target, QPoint at = {}) {
    // A null point is (0,0), so both the default and an explicit top-left corner mean the centre;
    // callers who want a corner pass (2,2).
    if (at.isNull()) at = target->rect().center();
    QTest::mouseMove(target, at + QPoint(1, 1));
    QTest::mouseMove(target, at);
}

// With no values, the window is built on its default values, which the Esc test shows outlive the
// window. Keys reach the window only once it is active, so a window that never activates ends the
// whole run.
QWidget* open(UnitConverter* values = nullptr) {
    QWidget* w = values ? new frmConversions(*values) : new frmConversions;
    ShowForm(w);
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) qFatal("converter not active");
    return w;
}

// Types into a box in place of its text, then presses Enter when asked.
void type(QWidget* w, const QString& name, const QString& text, bool enter = true) {
    QLineEdit* b = box(w, name);
    b->setFocus();
    // Ctrl+A and then Delete empty the box first, so the typed text replaces the old text instead
    // of joining it.
    QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(b, Qt::Key_Delete);
    QTest::keyClicks(b, text);
    // Without Enter, the text stays in the box unconverted; several tests rely on this to check
    // that typing alone changes nothing else.
    if (enter) QTest::keyClick(b, Qt::Key_Return);
}

void showTab(QWidget* w, Quantity q) {
    QTabBar* bar = child<QTabWidget>(w, "SSTab1")->tabBar();
    // Clicks the tab whose index is the quantity's value, so each tab's position must equal its
    // Quantity's value.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(q)).center());
}

QStringList texts(QWidget* w, Quantity q) {
    QStringList list;
    // Gives one entry per unit of the quantity, in UnitsOf order, so expected lists are written in
    // that order.
    for (Unit u : UnitsOf(q)) list << box(w, QLatin1String(unitInfo(u).box))->text();
    return list;
}

}  // namespace

class tst_frmConversions : public QObject {
    Q_OBJECT

private slots:
    // The C locale fixes the decimal point and leaves out digit grouping, so the compared numbers
    // read the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void cleanup() {
        // Closing each top-level window and then delivering deferred deletes leaves no window for
        // the next test; the Esc test shows that a closed converter is destroyed by such a delete.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void opens() {
        UnitConverter values;
        QWidget* w = open(&values);
        QCOMPARE(w->windowTitle(), QString("Conversions"));
        auto* tabs = child<QTabWidget>(w, "SSTab1");
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
        QCOMPARE(captions,
                 QStringList({"&Distance", "T&emperature", "&Time", "Mass", "&Volume", "&Area"}));
        // The window opens on the Mass tab, not on the first tab.
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QString("Mass"));
        // Every unit's box on its tab, empty, beside its caption.
        for (const UnitInfo& u : Units()) {
            QLineEdit* b = box(w, QLatin1String(u.box));
            QVERIFY2(b->text().isEmpty(), u.box);
            QVERIFY2(tabs->widget(int(u.quantity))->isAncestorOf(b), u.box);
            QLabel* caption = nullptr;
            // A box's caption is the label whose buddy is that box.
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->buddy() == b) caption = l;
            QVERIFY2(caption && caption->text() == u.caption, u.box);
        }
        QCOMPARE(child<QPushButton>(w, "Command2")->text(), QString("Copy &Results To Clipboard"));
        QCOMPARE(child<QPushButton>(w, "Command1")->text(), QString("&Close"));
    }

    // Enter converts and writes every box of every tab; a number typed without Enter changes
    // nothing else and does not reach the copy.
    void enterConvertsAndShowsAllUnits() {
        UnitConverter values;
        QWidget* w = open(&values);
        type(w, "Gram", "5", false);
        showTab(w, Quantity::Distance);
        type(w, "Mile", "1");
        // Entering 1 mile gives 1609 m and 1.609 km; the two smaller metric units go up by ten and
        // a hundred to 1609000, and the imperial boxes show 63360 in, 5280 ft and 1760 yd.
        QCOMPARE(texts(w, Quantity::Distance),
                 QStringList({"1609000", "160900", "1609", "1.609", "63360", "5280", "1760", "1"}));
        // Enter rewrites every tab, so the Gram box, typed without Enter, now shows the converted
        // 0 instead of the 5.
        QCOMPARE(box(w, "Gram")->text(), QString("0"));
        QCOMPARE(box(w, "Faren")->text(), QString("0"));
        QVERIFY(box(w, "Mile")->hasFocus());

        // Typing into Metre without Enter leaves the other distance boxes as they were.
        type(w, "Metre", "7", false);
        QCOMPARE(box(w, "Feet")->text(), QString("5280"));
        QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
        // The copy ends with the converted distances, not with the 7 typed after the last Enter,
        // one unit per line with CR LF line ends.
        QVERIFY(
            QGuiApplication::clipboard()->text().endsWith("\r\n1609 m\r\n1.609 km\r\n63360 in"
                                                          "\r\n5280 ft\r\n1760 yd\r\n1 mi"));
    }

    void failureResetsTheTab_data() {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // Eight zeros, one for each distance unit.
        const QStringList zeros(8, "0");
        QTest::newRow("empty") << int(Quantity::Distance) << "Centi"
                               << "" << zeros;
        QTest::newRow("letters") << int(Quantity::Distance) << "Centi"
                                 << "abc" << zeros;
        QTest::newRow("overflow") << int(Quantity::Distance) << "Centi"
                                  << "100000000000000" << zeros;
        // A failed temperature entry shows 0 and 32 instead of two zeros.
        QTest::newRow("temperature") << int(Quantity::Temperature) << "Faren"
                                     << "abc" << QStringList({"0", "32"});
    }
    void failureResetsTheTab() {
        QFETCH(int, quantity);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        UnitConverter values;
        QWidget* w = open(&values);
        // Kilos with Enter gives a converted mass tab (Pound shows 2.205). Gram then gets text
        // that is never converted, so the test can see whether a failure on another tab disturbs
        // either.
        type(w, "Kilos", "1");
        type(w, "Gram", "12", false);
        showTab(w, Quantity(quantity));
        type(w, name, text);
        QCOMPARE(texts(w, Quantity(quantity)), shown);
        // Other tabs keep their text, typed or converted.
        QCOMPARE(box(w, "Gram")->text(), QString("12"));
        QCOMPARE(box(w, "Pound")->text(), QString("2.205"));
    }

    void statusTexts_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("a box") << "Stone"
                               << "Type in a number in the stones box and press enter.";
        QTest::newRow("close") << "Command1"
                               << "Quits conversions";
        QTest::newRow("copy") << "Command2"
                              << "Copies the results to the clipboard, for use in word processors";
        QTest::newRow("title") << "Label18"
                               << "Conversion Program";
        QTest::newRow("status bar")
            << "StatusBar"
            << "This Status Bar Tells You What Everything in Conversions Does";
        QTest::newRow("window") << "frmConversions"
                                << "";
        QTest::newRow("tab control") << "SSTab1"
                                     << "";
    }
    void statusTexts() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        UnitConverter values;
        QWidget* w = open(&values);
        hover(child(w, "Command2"));
        // A known message is set first, so a row that expects empty text proves the message was
        // cleared and not simply left unchanged.
        QCOMPARE(status(w),
                 QString("Copies the results to the clipboard, for use in word processors"));
        // The window is not its own child, so it is picked out by comparing object names.
        QWidget* target = control == w->objectName() ? w : child(w, control);
        // The window's and the tab control's own surface: their top left corner, which no
        // control covers.
        const bool surface = target == w || control == "SSTab1";
        hover(target, surface ? QPoint(2, 2) : QPoint());
        QCOMPARE(status(w), text);
    }

    void letresHelp() {
        UnitConverter values;
        QWidget* w = open(&values);
        showTab(w, Quantity::Volume);
        hover(box(w, "Letre"));
        QCOMPARE(status(w), QString("Type in a number in the letres box and press enter."));
        // A caption label has no text of its own: the status bar keeps what it said.
        QLabel* caption = nullptr;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->buddy() == box(w, "Pint")) caption = l;
        hover(caption);
        QCOMPARE(status(w), QString("Type in a number in the letres box and press enter."));
    }

    void copiesTheTabInFront() {
        UnitConverter values;
        QWidget* w = open(&values);
        // Clearing the clipboard first means a copy that wrote nothing would fail the comparison.
        QGuiApplication::clipboard()->clear();
        showTab(w, Quantity::Area);
        // Both Area and Temperature are converted before the Area tab is brought back, so the copy
        // must take the tab in front, not the last conversion.
        type(w, "Smile", "1");
        showTab(w, Quantity::Temperature);
        type(w, "Centig", "100");
        showTab(w, Quantity::Area);
        QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("Conversion for area...\r\n\r\n"
                         "The following areas, all have the same value:\r\n\r\n"
                         "25900000000 sq cm\r\n2590000 sq m\r\n259 ha\r\n2.59 sqkm\r\n"
                         "4014489600 sq in\r\n27878400 sq ft\r\n640 acres\r\n1 sq mi"));
        // After the copy, the status bar shows no message.
        QCOMPARE(status(w), QString());
        showTab(w, Quantity::Temperature);
        // Space on the button copies just as a click does.
        QTest::keyClick(child<QPushButton>(w, "Command2"), Qt::Key_Space);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromUtf8("Conversion for temperature...\r\n\r\n"
                                   "The following temperatures, have the same value:\r\n\r\n"
                                   "100 °c\r\n212 °f"));
    }

    // Esc closes the window; the values outlive it, so a reopened window shows empty boxes
    // and copies the last conversion at once. These are the program's own values.
    void escClosesAndTheValuesStay() {
        QPointer<QWidget> w = open();
        type(w, "Kilos", "1");
        type(w, "Pound", "3", false);
        QStatusBar* bar = child<QStatusBar>(w, "StatusBar");
        // Esc shows "Exiting..." and posts a deferred delete; delivering that delete destroys the
        // window, which clears the QPointer.
        QTest::keyClick(box(w, "Pound"), Qt::Key_Escape);
        QCOMPARE(bar->currentMessage(), QString("Exiting..."));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());

        QWidget* again = open();
        for (const UnitInfo& u : Units())
            QVERIFY2(box(again, QLatin1String(u.box))->text().isEmpty(), u.box);
        // The new window's copy comes from the kept values: the 1 kg entered with Enter, not the 3
        // typed into Pound.
        QTest::mouseClick(child<QPushButton>(again, "Command2"), Qt::LeftButton);
        QCOMPARE(
            QGuiApplication::clipboard()->text(),
            QString("Conversion for mass...\r\n\r\nThe following masses, all have the same value:"
                    "\r\n\r\n1000 g\r\n1 kg\r\n0.001 t\r\n35 oz\r\n2.205 lb\r\n0.1575 st\r\n"
                    "0.001 long tons"));
    }
};

QTEST_MAIN(tst_frmConversions)
#include "tst_frmconversions.moc"
