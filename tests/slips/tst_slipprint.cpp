#include "slips/report/reportviewer.h"
#include "tests/report/fakeprintsystem.h"
#include "tests/slips/storedslips.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QToolBar>
#include <QtTest>

#include <cups/cups.h>

using namespace slipfixture;

namespace {
// A print service that takes every connection and never answers; libcups is pointed at it while
// this lives.
struct SilentPrintService {
    QTcpServer server;  // its connections are taken, never read
    SilentPrintService() {
        if (!server.listen(QHostAddress::LocalHost)) qFatal("cannot listen on the loopback");
        qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(server.serverPort()));
        cupsSetServer(nullptr);  // the print service is looked up afresh
    }
    ~SilentPrintService() {
        qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
};

// A user's layout in the program folder: the slip number on a page.
void writeLayout(const test::TestHome& home) {
    QFile f(home.file("WeightSlip.rpt"));
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the layout");
    f.write(R"({"page": {"width": 100, "height": 60}, "items": [{"type": "field",
        "field": "N1", "text": "Slip No. ", "x": 0, "y": 0, "w": 80, "h": 8}]})");
}

QWidget* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}
}  // namespace

// The Print button of a window showing a saved slip.
class tst_SlipPrint : public QObject {
    Q_OBJECT
private slots:
    void printButton_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QVariant>("ot2");
        QTest::addColumn<QVariant>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("printed");
        for (const char* w : {"auto", "manual"}) {
            QTest::addRow("asks, Yes / %s", w) << w << QVariant("Y") << QVariant("Y") << int(Answer::Yes) << true << true;
            QTest::addRow("asks, No / %s", w) << w << QVariant("Y") << QVariant("Y") << int(Answer::No) << true << false;
            QTest::addRow("print after save off / %s", w) << w << QVariant("N") << QVariant("Y") << int(Answer::No) << false << true;
            QTest::addRow("Null settings / %s", w) << w << QVariant() << QVariant() << int(Answer::No) << false << true;
        }
    }
    void printButton() {
        QFETCH(QString, window);
        QFETCH(QVariant, ot2);
        QFETCH(QVariant, ask);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, printed);
        Env env;
        Fields slip = storedSlip(1, window == "auto" ? "Auto" : "Manual", 77);
        setField(slip, "VehicleNo", "PB10AX4521");
        addVoucher(env.db(), slip);
        env.setOption("OT2", ot2);
        env.setOption("AskForBillPrinting", ask);
        auto w = openWindow(window);
        w->ModifyFields(1);
        QVERIFY(button(w.get(), "cmdPrint")->isEnabled());
        env.prompts.answer(Answer(answer));
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(env.prompts.asked().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(env.prompts.lastMessage().text, QString("Do you wish to print Slip"));
            QCOMPARE(env.prompts.lastMessage().title, QString("Slip Print...?"));
        }
        QCOMPARE(QFile::exists(env.printedPdf()), printed);
        if (printed) {
            const QString text = test::PdfText(env.printedPdf());
            QVERIFY(text.contains("PB10AX4521"));
            QVERIFY(text.contains("Slip No. 77"));
        }
    }

    // The staged row, column by column, from a slip whose every value differs from the others:
    // a value in a neighbour's column cannot pass.
    void stagedColumns_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("auto") << "auto";
        QTest::newRow("manual") << "manual";
    }
    void stagedColumns() {
        QFETCH(QString, window);
        Env env;
        Fields slip = storedSlip(1, window == "auto" ? "Auto" : "Manual", 77);
        for (const auto& [field, value] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"FromDate", "2024-03-01"},
                 {"ToDate", "2024-03-02"},
                 {"FromTime", "08:10:15 AM"},
                 {"ToTime", "04:20:45 PM"},
                 {"GrossWt", 15420.0},
                 {"TareWt", 6180.5},
                 {"Bags", 12.0},
                 {"WPB", 2.25},
                 {"BagsWt", 27.0},
                 {"NetWt", 9212.5},
                 {"FirstCharges", 150.0},
                 {"SecondCharges", 75.5},
                 {"VehicleNo", "PB10AX4521"},
                 {"SupplierName", "Gill Traders"},
                 {"BuyerName", "Punjab Flour Mills"},
                 {"ItemName", "Wheat"},
                 {"PurchaseBillNo", "CH-71"},
                 {"GRRRNo", "GP-38"}})
            setField(slip, field, value);
        addVoucher(env.db(), slip);
        env.db().execute(
            "UPDATE Company SET CompanyName = 'Name', Address = 'Line 1', Address2 = 'Line 2', "
            "City = 'Town', Phone = 'Phone 5', Mobile = 'Mobile 6', Email = 'mail@7', "
            "TinNo = 'TIN 8', CSTNo = 'CST 9', DealsIn = 'Trade 13'");
        auto w = openWindow(window);
        w->ModifyFields(1);
        // A reprint's last weighing is the stored one, whatever kind is chosen for the next.
        combo(w.get(), "cboGrossTare")->setCurrentText("Gross");
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(env.prompts.asked().size(), 0);
        const QList<std::pair<const char*, QVariant>> expected = {
            {"T1", "Tare"},         {"T2", "PB10AX4521"},
            {"T3", "Gill Traders"}, {"T4", "Punjab Flour Mills"},
            {"T5", "Wheat"},        {"T6", "01-03-2024"},
            {"T7", "08:10:15 AM"},  {"T8", "02-03-2024"},
            {"T9", "04:20:45 PM"},  {"T10", "CH-71"},
            {"T11", "GP-38"},       {"N1", 77.0},
            {"N2", 15420.0},        {"N3", 6180.5},
            {"N4", 27.0},           {"N5", 150.0},
            {"N6", 75.5},           {"N7", 12.0},
            {"N8", 2.25},           {"N9", 225.5},
            {"N10", 9212.5},        {"C1", "Name"},
            {"C2", "Line 1"},       {"C3", "Line 2"},
            {"C4", "Town"},         {"C5", "Phone 5"},
            {"C6", "Mobile 6"},     {"C7", "mail@7"},
            {"C8", "TIN 8"},        {"C9", "CST 9"},
            {"C13", "Trade 13"}};
        Recordset staged = dbModule::Printing().query("SELECT * FROM Printing");
        QCOMPARE(staged.recordCount(), 1);
        const Row row = staged.current();
        QStringList filled;
        for (const auto& [column, value] : expected) {
            filled << column;
            const QVariant got = row.value(column);
            if (value.metaType().id() == QMetaType::Double)
                QVERIFY2(!isNull(got) && got.toDouble() == value.toDouble(),
                         qPrintable(QString("%1 holds %2").arg(column, got.toString())));
            else
                QVERIFY2(got.toString() == value.toString(),
                         qPrintable(QString("%1 holds %2").arg(column, got.toString())));
        }
        // The print fills nothing else.
        for (const QString& column : row.names())
            if (!filled.contains(column, Qt::CaseInsensitive))
                QVERIFY2(isNull(row.value(column)), qPrintable(column));
    }

    // Print hands out the slip as stored, never what is only on screen: entries not saved are
    // told and nothing is printed, nor is a slip another window changed since it was shown; a
    // saved correction prints as saved, and a stored value prints as stored.
    void printsOnlyWhatIsStored_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<double>("printedTare");  // 0: nothing printed
        const QString unsaved =
            "Slip No. 5 has changes that are not saved: nothing was printed. "
            "Save the slip, then print it.";
        const QString changed =
            "Slip No. 5 was changed in another window since it was shown "
            "here: nothing was printed. It is shown as it is now.";
        for (const QString& w : {kAuto, kManual}) {
            QTest::addRow("a tare typed, not saved / %s", qPrintable(w))
                << w << "tare typed" << QStringList{unsaved} << 0.0;
            QTest::addRow("changed in another window / %s", qPrintable(w))
                << w << "changed elsewhere" << QStringList{changed} << 0.0;
            QTest::addRow("a tare typed and saved / %s", qPrintable(w))
                << w << "tare saved" << QStringList{} << 6200.0;
            QTest::addRow("shown as stored / %s", qPrintable(w))
                << w << "nothing" << QStringList{} << 5200.0;
        }
    }
    void printsOnlyWhatIsStored() {
        QFETCH(QString, window);
        QFETCH(QString, before);
        QFETCH(QStringList, messages);
        QFETCH(double, printedTare);
        Env env;
        Fields slip = storedSlip(1, window == kAuto ? "Auto" : "Manual", 5);
        // A net stored apart from what the window computes (9975) is printed as stored.
        setField(slip, "NetWt", 9970.0);
        addVoucher(env.db(), slip);
        auto w = openWindow(window);
        QVERIFY(w->ModifyFields(1));
        // The automatic window's tare box takes only readings; here one is put there as the
        // operator of the manual window types one.
        if (before.startsWith("tare")) {
            QLineEdit* tare = box(w.get(), "txtTareWt");
            if (tare->isReadOnly())
                tare->setText("6200");
            else
                typeInto(tare, "6200");
        }
        if (before == "tare saved") {
            save(w.get());
            QVERIFY(w->ModifyFields(1));
        }
        if (before == "changed elsewhere") {
            auto other = openWindow(kManual);
            QVERIFY(other->ModifyFields(1));
            combo(other.get(), "cboVehicleNo")->setEditText("KA99");
            save(other.get());
        }
        QFile::remove(env.printedPdf());
        dbModule::OpenPrintingDatabase();
        const QStringList stored = test::contents(env.db());
        const QStringList staged = test::contents(dbModule::Printing());
        env.prompts.clear();
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(env.prompts.messageTexts(), messages);
        QCOMPARE(test::contents(env.db()), stored);
        if (printedTare == 0) {
            QVERIFY(!QFile::exists(env.printedPdf()));
            QCOMPARE(test::contents(dbModule::Printing()), staged);
            // A slip changed elsewhere is shown as it is now.
            if (before == "changed elsewhere")
                QCOMPARE(combo(w.get(), "cboVehicleNo")->currentText(), QString("KA99"));
            return;
        }
        Recordset printed = dbModule::Printing().query("SELECT * FROM Printing");
        QCOMPARE(printed.recordCount(), 1);
        QCOMPARE(printed.value("N3").toDouble(), printedTare);
        QCOMPARE(printed.value("N3").toDouble(), env.row(1).number("TareWt"));
        QCOMPARE(printed.value("N10").toDouble(), env.row(1).number("NetWt"));
        const QString text = test::PdfText(env.printedPdf());
        QVERIFY2(text.contains(NumberForm(printedTare)) &&
                     text.contains(NumberForm(env.row(1).number("NetWt"))),
                 qPrintable(text));
    }

    // A failing print shows the error box with the trailing blank and leaves the window as it was.
    void failingPrintShowsTheBox() {
        Env env;
        addVoucher(env.db(), storedSlip(1, "Auto", 5));
        env.setOption("OT3", "Y");  // the user's layout, which this folder does not have
        env.setOption("OT19", "N");
        auto w = openWindow("auto");
        w->ModifyFields(1);
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(env.prompts.asked().size(), 1);
        const QString text = env.prompts.lastMessage().text;
        QVERIFY(text.startsWith("Error No. : 53\rFile not found: "));
        QVERIFY(text.endsWith("Program vendor. "));
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("1"));
    }

    // A printer that takes no job: one box names it and the cause, and nothing is printed.
    void refusedPrintShowsOneBox() {
        Env env;
        qunsetenv("TOLVANE_PRINT_PDF");  // the system's printer, through the print service
        FakePrintSystem cups;
        cups.printerRefuses = QStringLiteral("it does not accept jobs (Rejecting Jobs)");
        addVoucher(env.db(), storedSlip(1, "Auto", 5));
        auto w = openWindow("auto");
        w->ModifyFields(1);
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(env.prompts.messageTexts().size(), 1);
        QVERIFY2(env.prompts.lastMessage().text.startsWith(
                     "Error No. : 482\rThe printer \"Slips\" cannot print: it does not accept jobs "
                     "(Rejecting Jobs).\rNothing was printed.\r\r"),
                 qPrintable(env.prompts.lastMessage().text));
        QVERIFY(cups.jobs.isEmpty());
        cups.printerRefuses.clear();
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(env.prompts.messageTexts().size(), 1);
        QCOMPARE(cups.jobs.size(), 1);
        QVERIFY(cups.jobs[0].text.contains("Slip No. 5"));
    }

    // A print service that takes the connection and never answers holds the window a few
    // seconds, not minutes, and the box says that it did not answer; a saved slip stays saved.
    // A slip printed into a preview shows there at once, and the preview's Print says the same.
    void printServiceThatDoesNotAnswer_data() {
        QTest::addColumn<bool>("afterSave");
        QTest::addColumn<QString>("ot3");      // the user's layout
        QTest::addColumn<QString>("ot19");     // through the window's own print path
        QTest::addColumn<QString>("ot4");      // straight to the printer
        QTest::addColumn<QString>("preview");  // the preview window that opens; empty: none
        // clang-format off
        QTest::newRow("print button") << false << "N" << "N" << "Y" << "";
        QTest::newRow("print after save") << true << "N" << "N" << "Y" << "";
        QTest::newRow("built-in slip in the preview") << false << "N" << "N" << "N" << "frmCRViewer";
        QTest::newRow("layout in the preview, after save") << true << "Y" << "N" << "N" << "frmCRViewer";
        QTest::newRow("layout in the window's own preview") << false << "Y" << "Y" << "N" << "CrystalReport1";
        // clang-format on
    }
    void printServiceThatDoesNotAnswer() {
        QFETCH(bool, afterSave);
        QFETCH(QString, ot3);
        QFETCH(QString, ot19);
        QFETCH(QString, ot4);
        QFETCH(QString, preview);
        Env env;
        qunsetenv("TOLVANE_PRINT_PDF");  // the system's printer, through the print service
        SilentPrintService silent;
        const auto closePreviews = qScopeGuard([] {
            delete topLevel("frmCRViewer");
            delete topLevel("CrystalReport1");
        });
        writeLayout(env.home);
        env.setOption("OT3", ot3);
        env.setOption("OT19", ot19);
        env.setOption("OT4", ot4);
        auto w = openWindow(kAuto);
        QElapsedTimer held;
        held.start();
        if (afterSave) {
            env.setOption("OT2", "Y");
            beginSlip(w.get());
            box(w.get(), "txtGrossWt")->setText("15200");
            save(w.get());
        } else {
            addVoucher(env.db(), storedSlip(1, "Auto", 5));
            QVERIFY(w->ModifyFields(1));
            click(button(w.get(), "cmdPrint"));
        }
        if (!preview.isEmpty()) {
            QVERIFY2(env.prompts.messageTexts().isEmpty(),
                     qPrintable(env.prompts.lastMessage().text));
            QWidget* window = topLevel(preview);
            QVERIFY(window);
            auto* viewer = window->findChild<ReportViewer*>("CRViewer1");
            QCOMPARE(viewer->pageCount(), 1);
            QCOMPARE(viewer->rows().first().number("N1"), env.onlyRow().number("VchNo"));
            auto* print = viewer->findChild<QAction*>("printReport");
            QTest::mouseClick(viewer->findChild<QToolBar*>()->widgetForAction(print),
                              Qt::LeftButton);
        }
        QCOMPARE(env.prompts.messageTexts().size(), 1);
        QVERIFY2(env.prompts.lastMessage().text.startsWith(
                     "Error No. : 482\rThe print service did not answer within 5 seconds.\r"
                     "Nothing was printed.\r\r"),
                 qPrintable(env.prompts.lastMessage().text));
        // Bounded generously for a loaded machine: the fault held the desk for minutes.
        QVERIFY2(held.elapsed() < 20000, qPrintable(QString::number(held.elapsed())));
        QCOMPARE(env.count(), qint64(1));
        QCOMPARE(env.onlyRow().number("GrossWt"), 15200.0);
    }

    // The print service answers the program's own questions, then no more: a print on the
    // default printer leaves Qt's print support nothing to ask it, and goes out.
    void printAsksTheServiceThroughThePrintSystemOnly() {
        Env env;
        qunsetenv("TOLVANE_PRINT_PDF");
        FakePrintSystem cups;
        SilentPrintService silent;
        addVoucher(env.db(), storedSlip(1, "Auto", 5));
        auto w = openWindow(kAuto);
        QVERIFY(w->ModifyFields(1));
        QElapsedTimer held;
        held.start();
        click(button(w.get(), "cmdPrint"));
        QVERIFY2(held.elapsed() < 20000, qPrintable(QString::number(held.elapsed())));
        QVERIFY2(env.prompts.messageTexts().isEmpty(), qPrintable(env.prompts.lastMessage().text));
        QCOMPARE(cups.jobs.size(), 1);
        QCOMPARE(cups.jobs[0].printer, QString("Slips"));
        QVERIFY(cups.jobs[0].text.contains("Slip No. 5"));
    }
};

QTEST_MAIN(tst_SlipPrint)
#include "tst_slipprint.moc"
