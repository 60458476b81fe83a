#include "core/dbmodule.h"
#include "core/modvouchermodify.h"
#include "shell/acpribbon.h"
#include "shell/mdimain.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

using namespace tolvane;

namespace {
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
        MdiMain::setExitHandler([this] { ++exits_; });
    }
    void cleanup() {
        if (MdiMain::exists()) delete MdiMain::instance();
        modVoucherModify::CurrentUserPosition.clear();
    }

    void ribbonByRights_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("fixture");
        QTest::addColumn<QStringList>("buttons");
        // Every window of the ribbon is built now.
        // clang-format off
        QTest::newRow("no rights rows") << "CLERK" << 0 << QStringList{"1", "2", "3", "4", "5", "6", "9"};
        QTest::newRow("super user") << "SUPER USER" << 0 << QStringList{"1", "2", "3", "4", "5", "6", "7", "9"};
        QTest::newRow("super user in another case") << "Super User" << 0 << QStringList{"1", "2", "3", "4", "5", "6", "9"};
        QTest::newRow("Sales all N") << "CLERK" << 1 << QStringList{"2", "3", "4", "5", "6", "9"};
        QTest::newRow("one lower-case n") << "CLERK" << 2 << QStringList{"1", "2", "3", "4", "5", "6", "9"};
        QTest::newRow("one Null") << "CLERK" << 3 << QStringList{"1", "2", "3", "4", "5", "6", "9"};
        QTest::newRow("Purchase all N, other case of position") << "clerk" << 4 << QStringList{"1", "3", "4", "5", "6", "9"};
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
        if (fixture == 1) rights("CLERK", "Sales", {N, N, N, N, N});
        if (fixture == 2) rights("CLERK", "Sales", {N, N, QVariant("n"), N, N});
        if (fixture == 3) rights("CLERK", "Sales", {N, N, N, QVariant(), N});
        if (fixture == 4) rights("CLERK", "Purchase", {N, N, N, N, N});
        if (fixture == 5) rights("CLERK", "User", {N, N, N, N, N});
        modVoucherModify::CurrentUserPosition = position;
        MdiMain* main = MdiMain::instance();
        QCOMPARE(main->ACPRibbon2->buttonIds(), buttons);
        QCOMPARE(main->ACPRibbon2->theme(), int(ACPRibbon::Blue));
        QVERIFY(main->ACPRibbon2->isVisibleTo(main));
        if (buttons.contains("1")) {
            QToolButton* b = main->ACPRibbon2->button("1");
            QCOMPARE(b->text(), QString("Auto"));
            QCOMPARE(b->toolTip(), QString("Automatic Slip Generate"));
            QVERIFY(!b->icon().isNull());
        }
        QCOMPARE(main->ACPRibbon2->button("9")->text(), QString("Exit"));
    }

    void loadState() {
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        modVoucherModify::CurrentUserPosition = "SUPER USER";
        MdiMain* main = MdiMain::instance();
        QCOMPARE(main->windowTitle(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        // Only the Company menu is on, for the backup and restore windows; its items without a
        // window in this build stay off.
        QVERIFY(main->menu("mnuCompany")->menuAction()->isEnabled());
        for (const char* m :
             {"mnuAdministration", "mnuTransaction", "mnuDisplay", "mnuUtilities", "mnuhelp"})
            QVERIFY2(!main->menu(m)->menuAction()->isEnabled(), m);
        QStringList enabled;
        for (QAction* a : main->menu("mnuCompany")->actions())
            if (a->isEnabled()) enabled << a->objectName();
        // The positions window is there for the SUPER USER, as on the ribbon.
        QCOMPARE(enabled, QStringList({"mnuUserProfile", "mnuBackup", "mnuRestore", "mnuExit"}));
        QCOMPARE(modVoucherModify::NormalBackColor, QString("15987693"));
        QCOMPARE(modVoucherModify::FocusBackColor, QColor(Qt::white));
        QVERIFY(!main->Timer1->isActive());
        QVERIFY(main->OptionsSet.has_value());
    }

    void commands() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        modVoucherModify::CurrentUserPosition = "SUPER USER";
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
        QCOMPARE(subs[3]->widget()->objectName(), QString("frmMilkPurchaseRegister"));
        QCOMPARE(subs[4]->widget()->objectName(), QString("frmMilkPurchaseRegister"));
        QCOMPARE(subs[0]->widget()->objectName(), QString("frmMilkPurchase"));
        QCOMPARE(subs[1]->widget()->objectName(), QString("frmMilkPurchase"));
        QCOMPARE(subs[2]->widget()->objectName(), QString("frmManual"));
        // Users and Profile show their one window each, however often they are clicked.
        for (const char* id : {"4", "7", "4", "7"})
            QTest::mouseClick(main->ACPRibbon2->button(id), Qt::LeftButton);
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
        QVERIFY(prompts.asked().isEmpty());
    }

    // The calendar and the converter are items of the switched-off Utilities menu; each
    // command shows its one window.
    void utilityCommands() {
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        MdiMain* main = MdiMain::instance();
        main->show();
        QVERIFY(!main->menu("mnuUtilities")->menuAction()->isEnabled());
        for (int i = 0; i < 2; ++i) {
            main->menuItem("mnuCalendar")->trigger();
            main->menuItem("mnuConversion")->trigger();
        }
        QStringList open;
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
            open << sub->widget()->windowTitle();
        QCOMPARE(open, QStringList({"Calendar", "Conversions"}));
        QCOMPARE(main->singleInstance("frmCalendar")->objectName(), QString("frmCalendar"));
    }

    void missingCalculatorShowsTheBox() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        dbModule::OpenCompanyDatabase();
        MdiMain* main = MdiMain::instance();
        main->mnuCalculator_Click();
        QCOMPARE(prompts.asked().size(), 1);
        QVERIFY(prompts.lastMessage().text.startsWith("Error No. : 53\rFile not found\r\r"));
    }

    void themes() {
        ACPRibbon r;
        for (int t : {0, 1, 2}) {
            r.setTheme(t);
            QCOMPARE(ACPRibbon::themeName(r.theme()), QStringList({"BLACK", "BLUE", "SILVER"}).at(t));
        }
        r.setTheme(7);
        QCOMPARE(ACPRibbon::themeName(r.theme()), QString("BLUE"));
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
