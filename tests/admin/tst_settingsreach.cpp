// The settings and company windows as the main window's ribbon opens them for ADMIN, and the
// settings reaching the windows that read them: the slip windows and their printing, the
// indicator polling, and the daily summary at the main window's next start.
#include "core/dbmodule.h"
#include "core/modvouchermodify.h"
#include "shell/acpribbon.h"
#include "shell/mdimain.h"
#include "slips/scaleport.h"
#include "tests/admin/adminfixture.h"
#include "tests/slips/fakeindicator.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

using namespace tolvane;
using namespace adminfixture;

namespace {

// The main window of the logged-in ADMIN, on the fixture's fresh databases.
struct Main {
    MdiMain* main;
    Main() {
        modVoucherModify::CurrentUserPosition = QStringLiteral("SUPER USER");
        main = MdiMain::instance();
        main->show();
    }
    ~Main() {
        if (MdiMain::exists()) delete MdiMain::instance();
    }
    void press(const char* id) {
        QTest::mouseClick(main->ACPRibbon2->button(QString::fromLatin1(id)), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QList<QWidget*> windows(const QString& name) const {
        QList<QWidget*> found;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            if (s->widget() && s->widget()->objectName() == name) found << s->widget();
        return found;
    }
    QWidget* only(const QString& name) const {
        const QList<QWidget*> found = windows(name);
        if (found.size() != 1) qFatal("%lld windows %s", qint64(found.size()), qPrintable(name));
        return found.first();
    }
    // Opens the settings from the ribbon, lets edit change them, saves and closes the window.
    void changeSettings(const std::function<void(QWidget*)>& edit, Env& env) {
        press("6");
        QWidget* w = only(QStringLiteral("frmOptions"));
        edit(w);
        update(w);
        QCOMPARE(env.prompts.lastMessage().text, QString("Options updated"));
        QPointer<QWidget> closing(w);
        click(button(w, "cmdClose"));
        QTRY_VERIFY(!closing);
    }
};

}  // namespace

class tst_SettingsReach : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { modVoucherModify::CurrentUserPosition.clear(); }

    // Each window exists once: the ribbon brings it forward with unsaved typing kept, and after
    // Close it loads afresh.
    void ribbonOpensSingleWindows_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("boxName");
        QTest::newRow("Info") << "5"
                              << "frmCompany"
                              << "txtCity";
        QTest::newRow("Settings") << "6"
                                  << "frmOptions"
                                  << "txtPart3";
    }
    void ribbonOpensSingleWindows() {
        QFETCH(QString, id);
        QFETCH(QString, form);
        QFETCH(QString, boxName);
        AccountsEnv env;
        Main m;
        m.press(qPrintable(id));
        QWidget* w = m.only(form);
        QLineEdit* b = box(w, qPrintable(boxName));
        const QString stored = b->text();
        typeInto(b, "typed, not saved");
        m.press(qPrintable(id));
        QCOMPARE(m.only(form), w);
        QCOMPARE(b->text(), QString("typed, not saved"));
        QPointer<QWidget> closing(w);
        click(button(w, "cmdClose"));
        QTRY_VERIFY(!closing);
        m.press(qPrintable(id));
        QCOMPARE(box(m.only(form), qPrintable(boxName))->text(), stored);
        QVERIFY(env.prompts.asked().isEmpty());
    }

    // A slip window opened before the change prints by the new settings at its next save.
    void printingFollowsTheSettings() {
        AccountsEnv env;
        env.setOption("OT4", "N");  // as delivered: no printing, previews
        Main m;
        m.press("2");
        QWidget* slip = m.only(QStringLiteral("frmManual"));
        m.changeSettings(
            [](QWidget* w) {
                tick(w, "chkOT2");
                tick(w, "chkOT4");
            },
            env);
        m.main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(slip->parentWidget()));
        beginSlip(slip);
        typeInto(box(slip, "txtGrossWt"), "1800");
        typeInto(box(slip, "txtChallanNo"), "CH-0771");
        save(slip);
        QCOMPARE(env.count(), qint64(1));
        QVERIFY(QFile::exists(env.printedPdf()));
        QVERIFY(test::PdfText(env.printedPdf()).contains("CH-0771"));
        QVERIFY(m.windows(QStringLiteral("frmCRViewer")).isEmpty());
    }

    // The next automatic window reads the indicator on the chosen port at the chosen rate.
    void indicatorFollowsTheSettings() {
        AccountsEnv env;
        FakeIndicator scale(3);
        Main m;
        m.changeSettings(
            [](QWidget* w) {
                tick(w, "chkPickWeight");
                QComboBox* port = combo(w, "cboComPortWeight");
                port->setFocus();
                QTest::keyClicks(port, "3");
                QCOMPARE(port->currentText(), QString("3"));
                typeInto(combo(w, "cboBaudRate")->lineEdit(), "19200");
            },
            env);
        m.press("1");
        QWidget* slip = m.only(QStringLiteral("frmMilkPurchase"));
        ScalePort* port = child<ScalePort>(slip, "MSComm2");
        QCOMPARE(port->CommPort(), 3);
        QCOMPARE(port->Settings(), QString("19200,n,8,1"));
        beginSlip(slip);
        QTRY_VERIFY_WITH_TIMEOUT(port->Waiting(), 10000);
        QCOMPARE(int(scale.speed()), int(B19200));
        // Streamed, as an indicator does: one frame sent as the port opens would be passed over
        // as the end of one already under way.
        scale.stream("004520 kg\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(box(slip, "txtGrossWt")->text(), QString("004520"), 10000);
    }

    // The summary's gateway, number and time take effect when the main window next loads.
    void summaryFollowsAtTheNextStart() {
        AccountsEnv env;
        Main m;
        QVERIFY(!m.main->Timer1->isActive());
        m.changeSettings(
            [](QWidget* w) {
                typeInto(box(w, "txtSMSAPI"), "http://127.0.0.1:9/send?to=");
                typeInto(box(w, "txtPart2"), "&msg=");
                typeInto(box(w, "txtOwnerMobile"), "9876543210");
                QLineEdit* mobile = box(w, "txtOwnerMobile");
                QTest::keyClick(mobile, Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget()->objectName(), QString("dtpTime"));
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            },
            env);
        QVERIFY(!m.main->Timer1->isActive());
        delete m.main;
        m.main = MdiMain::instance();
        QVERIFY(m.main->Timer1->isActive());
        QCOMPARE(m.main->nextSummary(), QDateTime(env.clock.now().date(), QTime(21, 0)));
        QCOMPARE(m.main->OptionsSet->smsGateway,
                 std::optional<QString>("http://127.0.0.1:9/send?to="));
        QCOMPARE(m.main->OptionsSet->smsMobile, std::optional<QString>("9876543210"));
        QCOMPARE(m.main->OptionsSet->smsPart2, QString("&msg="));
    }
};

QTEST_MAIN(tst_SettingsReach)
#include "tst_settingsreach.moc"
