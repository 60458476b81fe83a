/*
 * Checks the main window's ribbon, menus and child windows for a user position set directly in
 * modVoucherModify::CurrentUserPosition, without going through the login. Each test opens the
 * company database, optionally adds UserProfile rights rows, and only then calls
 * MdiMain::instance(), so the window is built with that position and those rights in place.
 * Commands are given as a user gives them: ribbon clicks, menu triggers and Alt-key sequences.
 * Results are read from the MDI area's subwindows, the focus widget and the open popup. cleanup
 * deletes the instance and logs out, so each test builds its own window, and an exit handler
 * counts exits so Exit can be pressed without ending the run.
 */
#include "core/dbmodule.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "shell/acpribbon.h"
#include "shell/mdimain.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace tolvane;

namespace {
// Adds one UserProfile row for one position and entry; flags must hold five values, given in the
// order View, Modify, Delete, Print, Add, and a null QVariant leaves that flag empty.
void rights(const QString& position, const QString& entry, const QVariantList& flags) {
    dbModule::Company().addRow("UserProfile", {{"Position", position}, {"Entry", entry},
                                               {"View", flags[0]}, {"Modify", flags[1]},
                                               {"Delete", flags[2]}, {"Print", flags[3]},
                                               {"Add", flags[4]}});
}
}  // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT
    int exits_ = 0;

private slots:
    void init() {
        exits_ = 0;
        // Exit requests are only counted, so Exit and Cancel can be tested without ending the test
        // run.
        MdiMain::setExitHandler([this] { ++exits_; });
    }
    // A menu item or a ribbon button.
    static void run(MdiMain* main, const QString& command) {
        // Object names starting with mnu are menu items; anything else is taken as a ribbon button
        // identifier.
        if (command.startsWith("mnu"))
            main->menuItem(command)->trigger();
        else
            QTest::mouseClick(main->ACPRibbon2->button(command), Qt::LeftButton);
    }

    // Shows and activates the window and aborts the whole run with qFatal if it never becomes
    // active, since the keyboard tests depend on focus reaching it.
    static MdiMain* shown() {
        MdiMain* main = MdiMain::instance();
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main)) qFatal("the main window is not active");
        return main;
    }

    void cleanup() {
        // The next call to instance() then builds a new window with that test's position and
        // rights; the tests also start logged out.
        if (MdiMain::exists()) delete MdiMain::instance();
        modVoucherModify::LogOut();
    }

    void ribbonByRights_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QStringList>("buttons");
        // Every window of the ribbon is built now.
        // clang-format off
        QTest::newRow("no rights rows") << "CLERK" << 0 << QStringList{"1", "2", "3", "4", "5", "6", "9"};
        QTest::newRow("super user") << "SUPER USER" << 0 << QStringList{"1", "2", "3", "4", "5", "6", "7", "9"};
        // Super User in another case is not taken as the super user, so 7 is missing.
        QTest::newRow("super user in another case") << "Super User" << 0 << QStringList{"1", "2", "3", "4", "5", "6", "9"};
        // All five Sales flags N take away button 1.
        QTest::newRow("Sales all N") << "CLERK" << 1 << QStringList{"2", "3", "4", "5", "6", "9"};
        // One lower-case n among four N keeps button 1, so only an upper-case N counts as a denial
        // and every flag must deny.
        QTest::newRow("one lower-case n") << "CLERK" << 2 << QStringList{"1", "2", "3", "4", "5", "6", "9"};
        // Likewise one null flag keeps the button.
        QTest::newRow("one Null") << "CLERK" << 3 << QStringList{"1", "2", "3", "4", "5", "6", "9"};
        // Purchase all N takes away button 2, and the CLERK rights row still applies to the
        // position spelled clerk, so positions match whatever the case.
        QTest::newRow("Purchase all N, other case of position") << "clerk" << 4 << QStringList{"1", "3", "4", "5", "6", "9"};
        // User all N takes away button 4.
        QTest::newRow("User all N") << "CLERK" << 5 << QStringList{"1", "2", "3", "5", "6", "9"};
        // clang-format on
    }
    void ribbonByRights() {
        QFETCH(QString, position);
        QFETCH(int, fixture);
        QFETCH(QStringList, buttons);
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        const QVariant N("N");
        // fixture picks the single rights row to add, or none for 0, before the window is built.
        if (fixture == 1) rights("CLERK", "Sales", {N, N, N, N, N});
        if (fixture == 2) rights("CLERK", "Sales", {N, N, QVariant("n"), N, N});
        if (fixture == 3) rights("CLERK", "Sales", {N, N, N, QVariant(), N});
        if (fixture == 4) rights("CLERK", "Purchase", {N, N, N, N, N});
        if (fixture == 5) rights("CLERK", "User", {N, N, N, N, N});
        modVoucherModify::CurrentUserPosition = position;
        MdiMain* main = MdiMain::instance();
        QCOMPARE(main->ACPRibbon2->buttonIds(), buttons);
        // The ribbon starts in the Blue theme and is visible inside the main window.
        QCOMPARE(main->ACPRibbon2->theme(), int(ACPRibbon::Blue));
        QVERIFY(main->ACPRibbon2->isVisibleTo(main));
        // The Auto button is checked for its caption, tooltip and icon only when the position is
        // given it.
        if (buttons.contains("1")) {
            QToolButton* b = main->ACPRibbon2->button("1");
            QCOMPARE(b->text(), QString("Auto"));
            QCOMPARE(b->toolTip(), QString("Automatic Slip Generate"));
            QVERIFY(!b->icon().isNull());
        }
        // Exit, button 9, is there for every position.
        QCOMPARE(main->ACPRibbon2->button("9")->text(), QString("Exit"));
    }

    // The Company, Utilities and Help menus are on; an item is on only when it opens a window
    // here and the user may use it.
    void loadState_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QStringList>("company");
        QTest::addColumn<QStringList>("help");
        // Only the super user gets User Profile, Restore and Remove null; Backup and Exit are on
        // for everyone.
        QTest::newRow("super user")
            << "SUPER USER" << QStringList{"mnuUserProfile", "mnuBackup", "mnuRestore", "mnuExit"}
            << QStringList{"mnuRemoveNull"};
        QTest::newRow("another position")
            << "CLERK" << QStringList{"mnuBackup", "mnuExit"} << QStringList{};
    }
    void loadState() {
        QFETCH(QString, position);
        QFETCH(QStringList, company);
        QFETCH(QStringList, help);
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        modVoucherModify::CurrentUserPosition = position;
        MdiMain* main = MdiMain::instance();
        // Built without the login, the title is only the executable's base name.
        QCOMPARE(main->windowTitle(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        // Collects the object names of a menu's enabled items in menu order.
        const auto enabled = [main](const char* menu) {
            QStringList on;
            for (QAction* a : main->menu(menu)->actions())
                if (a->isEnabled()) on << a->objectName();
            return on;
        };
        QCOMPARE(enabled("mnuCompany"), company);
        QCOMPARE(enabled("mnuUtilities"), QStringList({"mnuCalendar", "mnuConversion"}));
        QCOMPARE(enabled("mnuhelp"), help);
        // A menu with nothing to choose is off, like those of no command here.
        QStringList onMenus;
        // Each enabled top-level entry is named by its menu's object name, in menu bar order.
        for (QAction* top : main->menuBar()->actions())
            if (top->isEnabled()) onMenus << top->menu()->objectName();
        // Help is on only when one of its items is, as the data rows decide.
        QCOMPARE(onMenus, help.isEmpty() ? QStringList({"mnuCompany", "mnuUtilities"})
                                         : QStringList({"mnuCompany", "mnuUtilities", "mnuhelp"}));
        // NormalBackColor is kept as text holding a number, while FocusBackColor is a QColor.
        QCOMPARE(modVoucherModify::NormalBackColor, QString("15987693"));
        QCOMPARE(modVoucherModify::FocusBackColor, QColor(Qt::white));
        // After load the timer is not running and OptionsSet holds a value.
        QVERIFY(!main->Timer1->isActive());
        QVERIFY(main->OptionsSet.has_value());
    }

    // A picture code of a stored caption shows as the item's icon, never as text.
    void menuCaptions() {
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        MdiMain* main = MdiMain::instance();
        // No item on any menu may show the brace of a stored picture code in its text.
        for (QAction* top : main->menuBar()->actions())
            for (QAction* a : top->menu()->actions())
                QVERIFY2(!a->text().contains("{"), qPrintable(a->text()));
        const QList<std::pair<const char*, const char*>> pictured = {
            {"mnuCompanyInfo", "Company &Info"},
            {"mnuUser", "&User"},
            {"mnuBackup", "&Backup"},
            {"mnuRestore", "&Restore"},
            {"mnuOptions", "&Options"},
            {"mnuExit", "E&xit"},
            {"mnuCalculator", "&Calculator"},
            {"mnuCalendar", "Ca&lendar"},
            {"mnuSendFeedback", "Send &Feedback"}};
        // Each pictured item keeps its ampersand mnemonic in its text and has a non-null icon.
        for (const auto& [name, text] : pictured) {
            QCOMPARE(main->menuItem(name)->text(), QString(text));
            QVERIFY2(!main->menuItem(name)->icon().isNull(), name);
        }
        QCOMPARE(main->menuItem("mnuRemoveNull")->text(), QString("Remove null"));
    }

    void commands() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        modVoucherModify::CurrentUserPosition = "SUPER USER";
        // Built as the super user, so all seven command buttons are on the ribbon.
        MdiMain* main = MdiMain::instance();
        main->show();
        // Each click on Auto opens one more slip window; Manual too.
        QTest::mouseClick(main->ACPRibbon2->button("1"), Qt::LeftButton);
        QTest::mouseClick(main->ACPRibbon2->button("1"), Qt::LeftButton);
        QTest::mouseClick(main->ACPRibbon2->button("2"), Qt::LeftButton);
        QTest::mouseClick(main->ACPRibbon2->button("3"), Qt::LeftButton);
        QTest::mouseClick(main->ACPRibbon2->button("3"), Qt::LeftButton);
        const auto subs = main->mdiArea->subWindowList();
        QCOMPARE(subs.size(), 5);
        // subWindowList returns windows in creation order, so the two Auto clicks give entries 0
        // and 1, Manual 2 and the two Statement clicks 3 and 4; the statement is a
        // frmMilkPurchaseRegister.
        QCOMPARE(subs[3]->widget()->objectName(), QString("frmMilkPurchaseRegister"));
        QCOMPARE(subs[4]->widget()->objectName(), QString("frmMilkPurchaseRegister"));
        QCOMPARE(subs[0]->widget()->objectName(), QString("frmMilkPurchase"));
        QCOMPARE(subs[1]->widget()->objectName(), QString("frmMilkPurchase"));
        QCOMPARE(subs[2]->widget()->objectName(), QString("frmManual"));
        // Users and Profile show their one window each, however often they are clicked.
        for (const char* id : {"4", "7", "4", "7"})
            QTest::mouseClick(main->ACPRibbon2->button(id), Qt::LeftButton);
        // Five windows plus one Users and one Profile make seven; the second clicks open no more,
        // and Profile, clicked last, is active.
        QCOMPARE(main->mdiArea->subWindowList().size(), 7);
        QCOMPARE(main->singleInstance("frmUsers")->objectName(), QString("frmUsers"));
        QCOMPARE(main->singleInstance("frmPosition")->objectName(), QString("frmPosition"));
        QCOMPARE(main->mdiArea->activeSubWindow()->widget(), main->singleInstance("frmPosition"));
        // An identifier the ribbon does not have does nothing.
        main->ACPRibbon2_ButtonClick("8", "Nothing");
        QCOMPARE(main->mdiArea->subWindowList().size(), 7);
        QCOMPARE(exits_, 0);
        // Exit ends the program at once, open slips and all, without a question.
        QTest::mouseClick(main->ACPRibbon2->button("9"), Qt::LeftButton);
        QCOMPARE(exits_, 1);
        // No box was asked for, even with slips open.
        QVERIFY(prompts.asked().isEmpty());
    }

    // The windows the ribbon does not open are chosen from the menus with the keyboard; each
    // command shows its one window.
    void menuCommands() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        modVoucherModify::CurrentUserPosition = "SUPER USER";
        MdiMain* main = shown();
        // Each list is the Alt letter and then the keys pressed in the popup that opens; L, B and
        // R choose items by their mnemonic, while Down and Return choose by position.
        const QList<QList<int>> choices = {
            {Qt::Key_U, Qt::Key_L},                     // Utilities, Calendar
            {Qt::Key_U, Qt::Key_Down, Qt::Key_Return},  // Utilities, Conversions
            {Qt::Key_H, Qt::Key_Return},                // Help, Remove null
            {Qt::Key_C, Qt::Key_B},                     // Company, Backup
            {Qt::Key_C, Qt::Key_R},                     // Company, Restore
            {Qt::Key_U, Qt::Key_L}};
        for (const QList<int>& keys : choices) {
            // Alt and the letter go to whichever widget has the focus, as a real key press would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(keys[0]), Qt::AltModifier);
            for (int key : keys.mid(1)) {
                // Each following key goes to the open popup; no popup means the menu did not open.
                QWidget* menu = QApplication::activePopupWidget();
                QVERIFY(menu);
                QTest::keyClick(menu, Qt::Key(key));
            }
            // After the last key no popup is left, so the item was chosen and its menu closed.
            QVERIFY(!QApplication::activePopupWidget());
        }
        QStringList open;
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
            open << sub->widget()->windowTitle();
        // Titles in creation order, one window each, with the repeated Calendar counted once.
        QCOMPARE(open,
                 QStringList({"Calendar", "Conversions", "Remove Null", "Backup", "Restore"}));
        QCOMPARE(main->mdiArea->activeSubWindow()->widget(), main->singleInstance("frmCalendar"));
        QVERIFY(prompts.asked().isEmpty());
    }

    // Remove null and Restore rewrite stored data: only the SUPER USER reaches them.
    void removeNullIsForTheSuperUser() {
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        modVoucherModify::CurrentUserPosition = "CLERK";
        MdiMain* main = shown();
        // Both the menu action and its click handler are tried, and neither route opens the window
        // for a CLERK.
        main->menuItem("mnuRemoveNull")->trigger();
        main->mnuRemoveNull_Click();
        QVERIFY(main->mdiArea->subWindowList().isEmpty());
        // Help is off: Alt+H opens nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
        QVERIFY(!QApplication::activePopupWidget());
        // Neither a popup nor a highlighted entry on the menu bar is left.
        QVERIFY(!main->menuBar()->activeAction());
    }

    // A window from the ribbon or a menu takes the keyboard at its first control.
    void newWindowTakesTheKeyboard_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("first");
        // Each command is paired with the object name of the control that must have the focus once
        // its window opens.
        QTest::newRow("Auto") << "1"
                              << "cboGrossTare";
        QTest::newRow("Manual") << "2"
                                << "cboGrossTare";
        QTest::newRow("Statement") << "3"
                                   << "dtpFromDate";
        QTest::newRow("Users") << "4"
                               << "cmdAdd";
        QTest::newRow("Info") << "5"
                              << "txtCompanyName";
        QTest::newRow("Settings") << "6"
                                  << "chkOT2";
        QTest::newRow("Profile") << "7"
                                 << "lv1";
        QTest::newRow("Calendar") << "mnuCalendar"
                                  << "MonthList";
        QTest::newRow("Backup") << "mnuBackup"
                                << "cmdSelectCompany";
        QTest::newRow("Restore") << "mnuRestore"
                                 << "File1";
        QTest::newRow("Remove null") << "mnuRemoveNull"
                                     << "cmdRemoveNull";
    }
    void newWindowTakesTheKeyboard() {
        QFETCH(QString, command);
        QFETCH(QString, first);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        modVoucherModify::CurrentUserPosition = "SUPER USER";
        MdiMain* main = shown();
        // Another window is open and has the keyboard.
        main->menuItem("mnuConversion")->trigger();
        run(main, command);
        QMdiSubWindow* active = main->mdiArea->activeSubWindow();
        // The active window must be the new one, not Conversions, and the focus must sit on the
        // named control inside it.
        QVERIFY(active && active->widget()->windowTitle() != "Conversions");
        QCOMPARE(QApplication::focusWidget(), active->widget()->findChild<QWidget*>(first));
    }

    // Auto on the ribbon, then Enter: the slip is begun at once.
    void autoThenEnter() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        modVoucherModify::CurrentUserPosition = "SUPER USER";
        MdiMain* main = shown();
        QTest::mouseClick(main->ACPRibbon2->button("1"), Qt::LeftButton);
        QWidget* slip = main->mdiArea->activeSubWindow()->widget();
        // Return goes to the new slip's first control; that starts slip 1 and its Timer2, and the
        // focus reaches txtVchNo only after the event loop turns, hence QTRY_COMPARE.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(slip->findChild<QLineEdit*>("txtVchNo")->text(), QString("1"));
        QVERIFY(slip->findChild<QTimer*>("Timer2")->isActive());
        QTRY_COMPARE(QApplication::focusWidget(), slip->findChild<QWidget*>("txtVchNo"));
    }

    // Alt and a letter press the active window's own button before any menu's; a menu that is
    // off takes no keys; a menu that is on still opens when no button claims the letter.
    void mnemonics() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        test::logInAs(1);  // the company window's Update writes for the delivered ADMIN
        MdiMain* main = shown();
        // True only when no popup is open and no menu-bar entry is highlighted.
        const auto noMenu = [main] {
            return !QApplication::activePopupWidget() && !main->menuBar()->activeAction();
        };
        QTest::mouseClick(main->ACPRibbon2->button("2"), Qt::LeftButton);
        // The Manual slip has taken the focus, and each of A, T and D must leave it there without
        // opening a menu.
        QWidget* slip = QApplication::focusWidget();
        for (Qt::Key off : {Qt::Key_A, Qt::Key_T, Qt::Key_D}) {
            QTest::keyClick(slip, off, Qt::AltModifier);
            QVERIFY(noMenu());
            QCOMPARE(QApplication::focusWidget(), slip);
        }
        // Button 5 opens the company window, whose own buttons share the letters U and C with the
        // Utilities and Company menus.
        QTest::mouseClick(main->ACPRibbon2->button("5"), Qt::LeftButton);
        QPointer<QWidget> company = main->singleInstance("frmCompany");
        // Update against Utilities.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
        // The box from Update may come only after the event loop turns.
        QTRY_COMPARE(prompts.asked().size(), 1);
        QCOMPARE(prompts.lastMessage().text, QString("Company Updated"));
        QVERIFY(noMenu());
        // Close against Company.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QVERIFY(noMenu());
        // Close destroys the company window; the QPointer turns null once it is gone.
        QTRY_VERIFY(!company);
        // Back in the slip window, which has no button on C: the Company menu opens.
        QCOMPARE(QApplication::focusWidget(), slip);
        QTest::keyClick(slip, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(QApplication::activePopupWidget(), main->menu("mnuCompany"));
        // Escape closes the menu so the test ends with no popup open.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    }

    // The company, backup and restore windows keep their size and offer no maximize; a double
    // click on the title bar maximizes another window.
    void fixedWindows_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("company") << "5" << true;
        QTest::newRow("backup") << "mnuBackup" << true;
        QTest::newRow("restore") << "mnuRestore" << true;
        QTest::newRow("settings") << "6" << false;
    }
    void fixedWindows() {
        QFETCH(QString, command);
        QFETCH(bool, fixed);
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        modVoucherModify::CurrentUserPosition = "SUPER USER";
        MdiMain* main = shown();
        main->resize(1366, 768);
        run(main, command);
        QMdiSubWindow* sub = main->mdiArea->activeSubWindow();
        const QSize size = sub->size();
        // A fixed window has neither the maximize nor the minimize hint and equal minimum and
        // maximum sizes; settings has both hints and differing limits.
        const Qt::WindowFlags boxes = Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint;
        QCOMPARE((sub->windowFlags() & boxes) == Qt::WindowFlags(), fixed);
        QCOMPARE(sub->minimumSize() == sub->maximumSize(), fixed);
        // The point is halfway down the title bar, whose height comes from the subwindow's own
        // style.
        const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
        // As the window system delivers it: press, release, press, double click, release.
        const QPoint at(sub->width() / 2, title / 2);
        QTest::mouseClick(sub, Qt::LeftButton, {}, at);
        QTest::mousePress(sub, Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, sub->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(sub, &twice);
        QTest::mouseRelease(sub, Qt::LeftButton, {}, at);
        // The double click maximizes settings but leaves a fixed window as it was.
        QCOMPARE(sub->isMaximized(), !fixed);
        // A fixed window also keeps its exact size.
        if (fixed) QCOMPARE(sub->size(), size);
    }

    // Next to a maximized window (the report preview opens so) another opens at its own size,
    // unless the user maximized it.
    void ownSizeNextToAMaximized() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        modVoucherModify::CurrentUserPosition = "SUPER USER";
        MdiMain* main = shown();
        main->resize(1366, 768);
        auto* preview = new QWidget;
        // Passing true shows the widget maximized, as the next check confirms.
        ShowForm(preview, true);
        QMdiSubWindow* previewSub = main->mdiArea->activeSubWindow();
        QVERIFY(previewSub->isMaximized());
        run(main, "6");
        QMdiSubWindow* settings = main->mdiArea->activeSubWindow();
        QVERIFY(settings != previewSub);
        QVERIFY(!settings->isMaximized());
        // Settings opens at its size hint, not maximized like the preview beside it.
        QCOMPARE(settings->size(), settings->sizeHint());
        QVERIFY(previewSub->isMaximized());
        // Once the user maximizes settings, a new Calendar still opens at its own size.
        settings->showMaximized();
        run(main, "mnuCalendar");
        QVERIFY(!main->mdiArea->activeSubWindow()->isMaximized());
        // Running 6 again returns the same settings window, still maximized.
        run(main, "6");
        QCOMPARE(main->mdiArea->activeSubWindow(), settings);
        QVERIFY(settings->isMaximized());
    }

    void missingCalculatorShowsTheBox() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        MdiMain* main = MdiMain::instance();
        // Exactly one box is shown, and its text begins with the error number and File not found.
        main->mnuCalculator_Click();
        QCOMPARE(prompts.asked().size(), 1);
        QVERIFY(prompts.lastMessage().text.startsWith("Error No. : 53\rFile not found\r\r"));
    }

    void themes() {
        ACPRibbon r;
        for (int t : {0, 1, 2}) {
            // Themes 0, 1 and 2 read back as BLACK, BLUE and SILVER.
            r.setTheme(t);
            QCOMPARE(ACPRibbon::themeName(r.theme()), QStringList({"BLACK", "BLUE", "SILVER"}).at(t));
        }
        // 7 is not a theme: the ribbon falls back to Blue instead of keeping the Silver set just
        // before.
        r.setTheme(7);
        QCOMPARE(ACPRibbon::themeName(r.theme()), QString("BLUE"));
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
