/*
 * Tests the printing of a weigh slip end to end. StagePrinting writes the slip as the one row of
 * the Printing table and returns the rows a report is built from, and PrintSlipByRoute picks a
 * route from three Options flags. Each route's result is checked where it lands: a PDF file the
 * printer writes when TOLVANE_PRINT_PDF names one, a top-level preview dialog, or a maximized
 * viewer in the MDI area each test gets from init. Printed text and word boxes are read with
 * pdftotext, and FakePrintSystem answers in place of the system's print service where printer
 * problems are tested. Two tests run a second desk's staging during this desk's print, through a
 * statement trace on the company connection or as two slipstager processes, and check that each
 * print keeps its own slip.
 */
#include "core/dbmodule.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/settings.h"
#include "slips/report/frmcrviewer.h"
#include "slips/report/reportlayout.h"
#include "slips/report/reportprinter.h"
#include "slips/report/reportviewer.h"
#include "slips/report/slipprinting.h"
#include "tests/report/fakeprintsystem.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QXmlStreamReader>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

using namespace tolvane;

namespace {
// Every field gets a distinct, non-zero value, so each one can be searched for in a printed slip;
// the charges 150 and 75.5 add up to the total 225.5, printed as "225.50", and the buyer's name
// carries a quote and an ampersand.
PrintedSlip sampleSlip() {
    PrintedSlip s;
    s.grossTare = "Tare";
    s.vchNo = "12";
    s.grossWt = 15420;
    s.tareWt = 6180.5;
    s.bagsWt = 25;
    s.netWt = 9214.5;
    s.firstCharges = 150;
    s.secondCharges = 75.5;
    s.bags = 10;
    s.wpb = 2.5;
    s.vehicleNo = "PB10AX4521";
    s.supplierName = "Gill Traders";
    s.buyerName = "O'Brien & Sons";
    s.itemName = "Wheat";
    s.fromDate = QDate(2024, 3, 5);
    s.toDate = QDate(2024, 3, 6);
    s.fromTime = "09:15 AM";
    s.toTime = "11:40 AM";
    s.challanNo = "CH-77";
    s.gatePassNo = "GP-3";
    return s;
}

// Sets the three route flags in Options in one statement; as routes_data shows, only the exact
// text "Y" counts as yes.
void setRoute(const QString& ot3, const QString& ot19, const QString& ot4) {
    dbModule::ExecuteSQL("UPDATE Options SET OT3 = ?, OT19 = ?, OT4 = ?", {ot3, ot19, ot4});
}

// Prints the slip straight to "the printer", a PDF file in the program folder, on the built-in
// slip or the delivered layout file ("built-in", "file"); returns the file.
QString printedPdf(const test::TestHome& home, const QString& layout, const PrintedSlip& slip) {
    // QFile::copy does not overwrite, so this expects a program folder without its own
    // WeightSlip.rpt; OT19 and OT4 are "Y", which sends both the layout file and the built-in slip
    // straight to the printer.
    if (!QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/slips/report/WeightSlip.rpt"),
                     home.file("WeightSlip.rpt")))
        qFatal("cannot copy the delivered layout");
    const QString pdf = home.file("out.pdf");
    // With this set, printing writes the PDF at this path; cleanup unsets it again.
    qputenv("TOLVANE_PRINT_PDF", pdf.toUtf8());
    dbModule::OpenCompanyDatabase();
    setRoute(layout == "file" ? "Y" : "N", "Y", "Y");
    PrintSlipByRoute(slip);
    return pdf;
}

// Presses one of the preview's own controls with the mouse, as its user would.
void press(frmCRViewer* viewer, const char* control) {
    auto* action = viewer->CRViewer1->findChild<QAction*>(control);
    if (!action) qFatal("no control %s", control);
    // The toolbar's button for the action is clicked rather than the action triggered, and a
    // hidden or disabled button is fatal, so a control a user could not press never passes.
    QWidget* button = viewer->CRViewer1->findChild<QToolBar*>()->widgetForAction(action);
    if (!button || !button->isVisible() || !button->isEnabled())
        qFatal("control %s cannot be pressed", control);
    QTest::mouseClick(button, Qt::LeftButton);
}

QString labelText(frmCRViewer* viewer, const char* name) {
    return viewer->CRViewer1->findChild<QLabel*>(name)->text();
}

// Whether the toolbar shows the control for an action; unlike press, it does not check that the
// action exists.
bool shown(frmCRViewer* viewer, const char* control) {
    auto* action = viewer->CRViewer1->findChild<QAction*>(control);
    return viewer->CRViewer1->findChild<QToolBar*>()->widgetForAction(action)->isVisible();
}

// The words of a PDF's first page as pdftotext finds them, each with the box it is drawn in.
struct PdfWord {
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QString& path) {
    QProcess p;
    // -bbox makes pdftotext write an XHTML page whose word elements carry xMin, yMin, xMax and
    // yMax; -f 1 -l 1 keeps it to the first page and "-" sends it to standard output.
    p.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", path, "-"});
    // Twenty seconds at most; a hang stops the whole run.
    if (!p.waitForFinished(20000)) qFatal("pdftotext did not finish");
    QList<PdfWord> words;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("word"))
            continue;
        const auto at = [&](const char* a) { return xml.attributes().value(a).toDouble(); };
        const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
        // readElementText reads the word's text and moves to its end tag, so the loop goes on
        // after the word.
        words.append({xml.readElementText(), box});
    }
    return words;
}

// Only visible top-level windows count, so a dialog that was closed but not yet deleted is not
// found.
QList<QWidget*> topLevelsNamed(const QString& name) {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) out << w;
    return out;
}

}  // namespace

class tst_SlipPrinting : public QObject {
    Q_OBJECT

    QMdiArea* mdi_ = nullptr;

private slots:
    // A fresh 1000 by 700 MDI area for each test, registered with SetMdiArea so viewers opened by
    // a print land in it.
    void init() {
        mdi_ = new QMdiArea;
        mdi_->resize(1000, 700);
        mdi_->show();
        SetMdiArea(mdi_);
    }
    void cleanup() {
        // Deleting the area deletes its subwindows and their viewers; dialogs are top-level and
        // are deleted one by one, and the PDF variable is unset so a later test cannot print into
        // this test's file.
        delete mdi_;
        for (QWidget* w : topLevelsNamed("CrystalReport1")) delete w;
        qunsetenv("TOLVANE_PRINT_PDF");
    }

    void stagedRow() {
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        dbModule::OpenPrintingDatabase();
        // A Null Address2 in the company row stays Null in its staged column C3, while the slip's
        // own text fields are staged as empty strings.
        dbModule::ExecuteSQL("UPDATE Company SET Address2 = NULL");
        StagePrinting(dbModule::Printing(), dbModule::Company(), sampleSlip());
        PrintedSlip empty;
        empty.vchNo = "13";
        empty.fromDate = QDate(2024, 3, 5);
        // An almost empty slip staged after a full one: Printing keeps only the last staged row,
        // whose numbers are 0 and whose texts are empty but not Null.
        StagePrinting(dbModule::Printing(), dbModule::Company(), empty);
        Recordset rs = dbModule::Printing().query("SELECT * FROM Printing");
        QCOMPARE(rs.recordCount(), 1);  // two prints leave the second
        QCOMPARE(rs.value("N1").toDouble(), 13.0);
        for (const char* n : {"N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N10"})
            QCOMPARE(rs.value(n).toDouble(), 0.0);
        for (const char* t : {"T2", "T3", "T4", "T5", "T10", "T11"}) {
            QVERIFY(!isNull(rs.value(t)));
            QCOMPARE(rs.value(t).toString(), QString());
        }
        // The first weighing's date is staged as text in day-month-year form with dashes.
        QCOMPARE(rs.value("T6").toString(), QString("05-03-2024"));
        QVERIFY(isNull(rs.value("C3")));
        QCOMPARE(rs.value("C1").toString(), QString("Sunrise Weighbridge"));
        // Columns the slip staging never fills stay Null.
        for (const char* never : {"C10", "C11", "C12", "FromDate", "ToDate", "T12", "N11"})
            QVERIFY(isNull(rs.value(never)));

        StagePrinting(dbModule::Printing(), dbModule::Company(), sampleSlip());
        rs = dbModule::Printing().query("SELECT * FROM Printing");
        // N9 holds the sum of the two charges, 150 + 75.5 = 225.5.
        QCOMPARE(rs.value("N5").toDouble(), 150.0);
        QCOMPARE(rs.value("N6").toDouble(), 75.5);
        QCOMPARE(rs.value("N9").toDouble(), 225.5);
        QCOMPARE(rs.value("T4").toString(), QString("O'Brien & Sons"));
        QCOMPARE(rs.value("T1").toString(), QString("Tare"));

        // A slip number that is no number fails the print and keeps the last row.
        PrintedSlip bad = sampleSlip();
        // A slip number that does not read as a number throws, and the row of the last good
        // staging, slip 12, is still the only one.
        bad.vchNo = "12a";
        QVERIFY_THROWS_EXCEPTION(RuntimeError, StagePrinting(dbModule::Printing(), dbModule::Company(), bad));
        rs = dbModule::Printing().query("SELECT * FROM Printing");
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value("N1").toDouble(), 12.0);
    }

    // OT3 "Y" prints the layout file, anything else the built-in slip. For the file, OT19 "N" or
    // empty opens the viewer (report 1001) whatever OT4 says, and OT19 "Y" prints when OT4 is "Y"
    // and opens the preview dialog otherwise. The built-in slip prints when OT4 is "Y" and opens
    // the viewer (report 615) otherwise.
    void routes_data() {
        QTest::addColumn<QString>("ot3");
        QTest::addColumn<QString>("ot19");
        QTest::addColumn<QString>("ot4");
        QTest::addColumn<QString>("outcome");  // pdf, dialog, viewer1001, viewer615
        QTest::newRow("file to printer") << "Y" << "Y" << "Y" << "pdf";
        QTest::newRow("file in own preview") << "Y" << "Y" << "N" << "dialog";
        QTest::newRow("file in viewer") << "Y" << "N" << "Y" << "viewer1001";
        QTest::newRow("file in viewer, Null classic") << "Y" << "" << "N" << "viewer1001";
        QTest::newRow("built-in to printer") << "N" << "Y" << "Y" << "pdf";
        QTest::newRow("built-in in viewer") << "N" << "N" << "N" << "viewer615";
        QTest::newRow("lower-case y is no") << "y" << "Y" << "y" << "viewer615";
    }
    void routes() {
        QFETCH(QString, ot3);
        QFETCH(QString, ot19);
        QFETCH(QString, ot4);
        QFETCH(QString, outcome);
        test::TestHome home;
        // The delivered layout, marked so that the print tells which layout it came from.
        QFile delivered(QStringLiteral(TOLVANE_SOURCE_DIR "/slips/report/WeightSlip.rpt"));
        QVERIFY(delivered.open(QIODevice::ReadOnly));
        QFile own(home.file("WeightSlip.rpt"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        // The copied layout has its title text replaced, so a printed PDF shows whether the file
        // or the built-in slip was used.
        own.write(
            delivered.readAll().replace("Computer generated weigh slip", "The site's own slip"));
        own.close();
        const QString pdf = home.file("out.pdf");
        qputenv("TOLVANE_PRINT_PDF", pdf.toUtf8());
        dbModule::OpenCompanyDatabase();
        setRoute(ot3, ot19, ot4);
        // Reset, so the viewer cases prove that this print set the report id.
        modVoucherModify::ReportId = 0;
        try {
            PrintSlipByRoute(sampleSlip());
        } catch (const RuntimeError& e) {
            QFAIL(qPrintable(e.description()));
        }
        // Each route leaves exactly one kind of output: a PDF, one preview dialog or one viewer
        // subwindow.
        QCOMPARE(QFile::exists(pdf), outcome == "pdf");
        QCOMPARE(topLevelsNamed("CrystalReport1").size(), outcome == "dialog" ? 1 : 0);
        const auto subs = mdi_->subWindowList();
        QCOMPARE(subs.size(), outcome.startsWith("viewer") ? 1 : 0);
        if (outcome == "pdf") {
            const QString text = test::PdfText(pdf);
            for (const char* expected : {"Sunrise Weighbridge", "PB10AX4521", "15420", "6180.5", "9214.5", "Slip No. 12", "225.50"})
                QVERIFY2(text.contains(expected), expected);
            QCOMPARE(text.contains("The site's own slip"), ot3 == "Y");
        }
        if (outcome.startsWith("viewer")) {
            auto* viewer = qobject_cast<frmCRViewer*>(subs.first()->widget());
            QVERIFY(viewer);
            QVERIFY(viewer->hasReport());
            QCOMPARE(modVoucherModify::ReportId, outcome == "viewer1001" ? 1001 : 615);
            QCOMPARE(viewer->rows().size(), 1);
            QCOMPARE(viewer->rows().first().text("T2"), QString("PB10AX4521"));
            // The viewer opens maximized, without a frame, and with no override cursor left
            // behind.
            QVERIFY(subs.first()->isMaximized());
            QVERIFY(subs.first()->windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(QApplication::overrideCursor(), nullptr);
        }
    }

    // Two desks print at the same moment: this desk stages its slip, and another desk (a
    // connection of its own, as another program on the folder) stages its slip before this
    // desk's report is shown or printed. Every route shows and prints this desk's slip.
    void anotherDeskStagesMeanwhile_data() {
        // Every route is covered; unlike routes, the file's viewer case uses OT19 "N" with OT4
        // "N".
        QTest::addColumn<QString>("ot3");
        QTest::addColumn<QString>("ot19");
        QTest::addColumn<QString>("ot4");
        QTest::addColumn<QString>("outcome");  // pdf, dialog, viewer
        // clang-format off
        QTest::newRow("layout file to printer") << "Y" << "Y" << "Y" << "pdf";
        QTest::newRow("layout file in own preview") << "Y" << "Y" << "N" << "dialog";
        QTest::newRow("layout file in viewer") << "Y" << "N" << "N" << "viewer";
        QTest::newRow("built-in to printer") << "N" << "N" << "Y" << "pdf";
        QTest::newRow("built-in in viewer") << "N" << "N" << "N" << "viewer";
        // clang-format on
    }
    void anotherDeskStagesMeanwhile() {
        QFETCH(QString, ot3);
        QFETCH(QString, ot19);
        QFETCH(QString, ot4);
        QFETCH(QString, outcome);
        test::TestHome home;
        QVERIFY(QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/slips/report/WeightSlip.rpt"),
                            home.file("WeightSlip.rpt")));
        const QString pdf = home.file("out.pdf");
        qputenv("TOLVANE_PRINT_PDF", pdf.toUtf8());
        dbModule::OpenCompanyDatabase();
        setRoute(ot3, ot19, ot4);

        // The other desk stages its slip at the first statement this desk runs on its company
        // connection once its own slip is in Printing.
        struct OtherDesk {
            // Connections of the other desk's own for its staging, plus a third, look, that reads
            // Printing without going through this desk's connections.
            std::shared_ptr<Database> printing, company, look;
            PrintedSlip slip;
            bool staged = false;
            QString failed;
        } other;
        other.printing = Database::open(home.file("Companies12.mdb"));
        other.company = Database::open(home.file("Bookwell12.mdb"), DatabasePassword());
        other.look = Database::open(home.file("Companies12.mdb"));
        other.slip = sampleSlip();
        other.slip.vchNo = "77";
        other.slip.vehicleNo = "HR55Z9";
        other.slip.grossWt = 31337;
        // SQLite calls this as each statement starts on this desk's company connection; once look
        // finds this desk's vehicle in Printing, the other desk stages its own slip once, so that
        // staging falls between this desk's staging and its report.
        const auto meanwhile = [](unsigned, void* context, void*, void*) -> int {
            auto* desk = static_cast<OtherDesk*>(context);
            // No exception may leave the callback through SQLite's C code, so a failure is kept in
            // failed and checked after the print.
            try {
                if (!desk->staged &&
                    desk->look->scalar("SELECT T2 FROM Printing").toString() == "PB10AX4521") {
                    desk->staged = true;
                    StagePrinting(*desk->printing, *desk->company, desk->slip);
                }
            } catch (const RuntimeError& e) {
                desk->failed = e.description();
            }
            return 0;
        };
        // A reference of the test's own keeps the traced connection alive until the trace is
        // removed from it below.
        const std::shared_ptr<Database> traced = dbModule::CompanyDb;
        // The context pointer is &other, so the callback reaches the other desk's state.
        sqlite3_trace_v2(traced->handle(), SQLITE_TRACE_STMT, meanwhile, &other);
        try {
            PrintSlipByRoute(sampleSlip());
        } catch (const RuntimeError& e) {
            QFAIL(qPrintable(e.description()));
        }
        // The trace is removed before anything else runs on the connection, so the checks below
        // cannot trigger another staging.
        sqlite3_trace_v2(traced->handle(), 0, nullptr, nullptr);
        QCOMPARE(other.failed, QString());
        QVERIFY(other.staged);
        // Printing now holds the other desk's slip, so the checks below pass only if this desk's
        // report kept the rows of its own slip.
        QCOMPARE(other.look->scalar("SELECT T2 FROM Printing").toString(), QString("HR55Z9"));

        QVector<Row> shown;
        // The viewer and the dialog expose the rows their report was built from; the PDF route is
        // checked by its printed text.
        if (outcome == "viewer") {
            QCOMPARE(mdi_->subWindowList().size(), 1);
            shown = qobject_cast<frmCRViewer*>(mdi_->subWindowList().first()->widget())->rows();
        } else if (outcome == "dialog") {
            const auto dialogs = topLevelsNamed("CrystalReport1");
            QCOMPARE(dialogs.size(), 1);
            shown = dialogs.first()->findChild<ReportViewer*>("CRViewer1")->rows();
        }
        if (outcome != "pdf") {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().text("T2"), QString("PB10AX4521"));
            QCOMPARE(shown.first().number("N1"), 12.0);
            return;
        }
        const QString text = test::PdfText(pdf);
        // This desk's vehicle, slip number and gross weight must be printed, and none of the other
        // desk's.
        for (const char* mine : {"PB10AX4521", "Slip No. 12", "15420"})
            QVERIFY2(text.contains(mine), mine);
        for (const char* theirs : {"HR55Z9", "Slip No. 77", "31337"})
            QVERIFY2(!text.contains(theirs), theirs);
    }

    // The staging and its read-back run by two programs at once on one program folder, as two
    // desks printing all day: every print gets its own slip.
    void twoProgramsPrintTheirOwnSlips() {
        test::TestHome home;
        QProcess a, b;
        // Both start before either is waited for, so their 1500 stagings each overlap on the one
        // program folder; the marks A and B keep the two programs' vehicle numbers apart.
        for (auto [process, mark] : {std::pair{&a, "A"}, std::pair{&b, "B"}})
            process->start(QStringLiteral(TOLVANE_SLIPSTAGER),
                           {home.path(), QStringLiteral("1500"), QString::fromLatin1(mark)});
        for (QProcess* process : {&a, &b}) {
            // Two minutes at most for each.
            QVERIFY(process->waitForFinished(120000));
            // slipstager writes to standard error only for wrong prints or failures, so any text
            // there shows up as the difference.
            QCOMPARE(QString::fromLocal8Bit(process->readAllStandardError()), QString());
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }
    }

    // A slip waiting for its second weighing prints no second weighing and no 0 for the weight
    // not yet taken, and no net weight unless one was typed for it, on the built-in slip and on
    // the delivered layout file; a slip without challan or gate pass number prints no line for
    // them. The delivered company row puts no made-up contact or tax line on it, and the
    // delivered file prints only the slip.
    void pendingSlip_data() {
        // Four weighings per layout: gross only, tare only, gross only with a net typed, and both.
        QTest::addColumn<QString>("layout");  // built-in, file
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("tare");
        QTest::addColumn<double>("net");
        for (const char* layout : {"built-in", "file"}) {
            QTest::addRow("gross first / %s", layout) << layout << 15420.0 << 0.0 << 0.0;
            QTest::addRow("tare first / %s", layout) << layout << 0.0 << 7420.0 << 0.0;
            QTest::addRow("gross first, net typed / %s", layout)
                << layout << 15420.0 << 0.0 << 9035.5;
            QTest::addRow("both weighings / %s", layout) << layout << 15420.0 << 7420.0 << 7975.0;
        }
    }
    void pendingSlip() {
        QFETCH(QString, layout);
        QFETCH(double, gross);
        QFETCH(double, tare);
        QFETCH(double, net);
        test::TestHome home;
        PrintedSlip slip = sampleSlip();
        slip.grossWt = gross;
        slip.tareWt = tare;
        slip.netWt = net;
        // The second weighing's date and time are set even for pending slips, so printing them
        // would be visible.
        slip.toDate = QDate(2024, 3, 7);
        slip.toTime = "11:40 AM";
        const bool pending = gross == 0 || tare == 0;
        // A pending slip also has no challan or gate pass number.
        if (pending) slip.challanNo = slip.gatePassNo = QString();
        const QString pdf = printedPdf(home, layout, slip);
        const QString text = test::PdfText(pdf);
        QStringList words;
        for (const PdfWord& w : pdfWords(pdf)) words << w.text;
        // Words come from the boxes, so a standalone "0" is caught even where the flat text would
        // join it to its neighbours.
        QVERIFY2(!words.contains("0"), qPrintable(words.join(' ')));
        const bool netShown = !pending || net != 0;
        // One "kg" besides the weights, plus one for each weighing taken and one for a shown net:
        // gross first without net gives 1 + 1 + 0 + 0 = 2, both weighings 1 + 1 + 1 + 1 = 4.
        QCOMPARE(words.count("kg"), 1 + int(gross != 0) + int(tare != 0) + int(netShown));
        // A pending slip with no net typed shows PENDING in place of the net.
        QCOMPARE(words.contains("PENDING"), !netShown);
        QCOMPARE(text.contains("Challan No."), !pending);
        QCOMPARE(text.contains("Gate Pass No."), !pending);
        QVERIFY(text.contains("PB10AX4521"));
        // NumberForm gives the net in the form the slip prints it.
        if (netShown) QVERIFY2(text.contains(NumberForm(net)), qPrintable(text));
        QCOMPARE(text.contains("07-03-2024"), !pending);
        QCOMPARE(text.contains("11:40 AM"), !pending);
        // Some form of "pending" appears exactly on pending slips, while the "Second Weighing"
        // label appears on all of them.
        QCOMPARE(text.contains("pending", Qt::CaseInsensitive), pending);
        QVERIFY(text.contains("Second Weighing"));
        // Only the company's name and address: the delivered row has no other details.
        QVERIFY(text.contains("Sunrise Weighbridge"));
        // No label for contact or tax details, since the delivered company row has none of them.
        for (const char* label : {"Phone", "Mobile", "Email", "TIN", "CST", "Deals in"})
            QVERIFY2(!text.contains(label), label);
        // Nothing from the layout machinery, such as the file name, is printed.
        QVERIFY(!text.contains("layout") && !text.contains(".rpt"));
    }

    // A pending slip stages its missing weighing's date and time empty: a site's own layout
    // that prints them unconditionally shows no weighing that never happened.
    void pendingSlipStagesNoSecondWeighing_data() {
        // Pending means either weight is 0; both weighings taken is the case that must print the
        // second date and time.
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("tare");
        QTest::newRow("gross first") << 15420.0 << 0.0;
        QTest::newRow("tare first") << 0.0 << 7420.0;
        QTest::newRow("both weighings") << 15420.0 << 7420.0;
    }
    void pendingSlipStagesNoSecondWeighing() {
        QFETCH(double, gross);
        QFETCH(double, tare);
        const bool pending = gross == 0 || tare == 0;
        test::TestHome home;
        QFile own(home.file("WeightSlip.rpt"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        // Four fields with no conditions: the first weighing's date and time on top, the second's
        // below with prefixes.
        own.write(R"({"page": {"width": 150, "height": 60}, "items": [
            {"type": "field", "field": "T6", "x": 0, "y": 0, "w": 60, "h": 8},
            {"type": "field", "field": "T7", "x": 70, "y": 0, "w": 60, "h": 8},
            {"type": "field", "field": "T8", "text": "Second: ", "x": 0, "y": 20, "w": 60, "h": 8},
            {"type": "field", "field": "T9", "text": "At: ", "x": 70, "y": 20, "w": 60, "h": 8}]})");
        own.close();
        const QString pdf = home.file("out.pdf");
        qputenv("TOLVANE_PRINT_PDF", pdf.toUtf8());
        dbModule::OpenCompanyDatabase();
        dbModule::OpenPrintingDatabase();
        PrintedSlip slip = sampleSlip();
        slip.grossWt = gross;
        slip.tareWt = tare;
        // StagePrinting returns the staged row; T8 and T9 are empty when either weight is 0, while
        // T6 and T7 keep the first weighing.
        const QVector<Row> staged = StagePrinting(dbModule::Printing(), dbModule::Company(), slip);
        QCOMPARE(staged.size(), 1);
        QCOMPARE(staged.first().text("T6"), QString("05-03-2024"));
        QCOMPARE(staged.first().text("T7"), QString("09:15 AM"));
        QCOMPARE(staged.first().text("T8"), pending ? QString() : QString("06-03-2024"));
        QCOMPARE(staged.first().text("T9"), pending ? QString() : QString("11:40 AM"));

        // The layout file straight to the printer.
        setRoute("Y", "Y", "Y");
        PrintSlipByRoute(slip);
        const QString text = test::PdfText(pdf);
        QVERIFY(text.contains("05-03-2024") && text.contains("09:15 AM"));
        // The second weighing's date and time print only when both weights were taken.
        QCOMPARE(text.contains("06-03-2024"), !pending);
        QCOMPARE(text.contains("11:40 AM"), !pending);
    }

    // Charges print as the statement shows them, and the two add up to the printed total.
    void chargesAsTheStatementShowsThem_data() {
        // Each amount rounds halves up at the second decimal, where a binary rounding of 2.675
        // would give 2.67, and the total is the sum of the rounded amounts: 50.555 + 1.005 =
        // 51.56, but 50.56 + 1.01 = 51.57 is printed.
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<QString>("shown");  // 1st, 2nd, total
        QTest::newRow("2.675 and 1.005") << 2.675 << 1.005 << "2.68 1.01 3.69";
        QTest::newRow("999999.995 and 20.005")
            << 999999.995 << 20.005 << "1000000.00 20.01 1000020.01";
        QTest::newRow("50.555 and 1.005") << 50.555 << 1.005 << "50.56 1.01 51.57";
    }
    void chargesAsTheStatementShowsThem() {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(QString, shown);
        test::TestHome home;
        PrintedSlip slip = sampleSlip();
        slip.firstCharges = first;
        slip.secondCharges = second;
        const QString pdf = printedPdf(home, "built-in", slip);
        const QStringList amounts = shown.split(' ');
        const QStringList words = test::PdfText(pdf).simplified().split(' ');
        // The word right after a label, or empty when the label is missing or the last word.
        const auto after = [&](const QString& label) {
            const qsizetype i = words.indexOf(label);
            return i >= 0 && i + 1 < words.size() ? words.at(i + 1) : QString();
        };
        QCOMPARE(after("1st"), amounts[0]);
        QCOMPARE(after("2nd"), amounts[1]);
        // The total is looked for anywhere in the text.
        QVERIFY2(words.contains(amounts[2]), qPrintable(words.join(' ')));
    }

    // Long values on the slip, the built-in one and the delivered layout: a number or code is
    // printed whole, a name that cannot be is visibly shortened, and no text is drawn over
    // another.
    void longValues_data() {
        // Codes and numbers too long for their boxes, a 300-character supplier name, and a buyer
        // name in Devanagari, on both layouts.
        QTest::addColumn<QString>("layout");  // built-in, file
        QTest::newRow("built-in") << "built-in";
        QTest::newRow("file") << "file";
    }
    void longValues() {
        QFETCH(QString, layout);
        test::TestHome home;
        PrintedSlip slip = sampleSlip();
        slip.challanNo = "CH-0000000000000000000000000000000000000000012345";  // 49 characters
        QStringList supplier;
        while (supplier.join(' ').size() < 300) supplier << "Shri Ganesh Agro Traders Pvt Ltd";
        slip.supplierName = supplier.join(' ').left(300);
        slip.buyerName = QString(
            "श्री लक्ष्मी नारायण कृषि उपज मंडी व्यापारी संघ सहकारी समिति "
            "मर्यादित जिला परिषद कार्यालय के पास");
        slip.gatePassNo = "GP-2024-000000000000000987654321";
        slip.vehicleNo = "MH12AB1234/TRAILER-0000000009";
        slip.grossWt = 999999999.125;
        slip.netWt = 999993818.625;
        const QList<PdfWord> words = pdfWords(printedPdf(home, layout, slip));
        QString all;
        // Words are joined without spaces, so a code wrapped across lines still matches once its
        // own spaces are removed.
        for (const PdfWord& w : words) all += w.text;
        // Numbers and codes whole, even when wrapped; the long names shortened with "…".
        for (const QString& code : {slip.challanNo, slip.gatePassNo, slip.vehicleNo,
                                    QString("999999999.125"), QString("Slip No. 12")})
            QVERIFY2(all.contains(QString(code).remove(' ')), qPrintable(code));
        // The buyer whole or shortened (the PDF's text of Devanagari keeps the plain letters).
        QVERIFY(all.contains("ShriGaneshAgro") && all.contains("नारायण"));
        // The supplier name cannot fit and is shortened with one ellipsis; the buyer's name adds a
        // second unless it was printed up to its last word.
        QCOMPARE(all.count(QChar(0x2026)), all.contains("पास") ? 1 : 2);
        // Every pair of word boxes, in PDF points, may overlap by less than half a square point.
        for (qsizetype i = 0; i < words.size(); ++i)
            for (qsizetype j = i + 1; j < words.size(); ++j) {
                const QRectF both = words[i].box.intersected(words[j].box);
                QVERIFY2(
                    both.width() * both.height() < 0.5,
                    qPrintable(
                        QString("\"%1\" is drawn over \"%2\"").arg(words[i].text, words[j].text)));
            }
    }

    void deliveredCompanyRowHasNoMadeUpDetails() {
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        // The first row of the company table as delivered with the program.
        const auto row = FirstCompanyRow(dbModule::Company());
        QVERIFY(row);
        QStringList details = {"DealsIn", "Phone", "Mobile", "Email", "Website",
                               "CSTNo",   "ITPAN", "TinNo",  "TANNo", "TDSCircle"};
        // The address lines Add1 to Add22 must be empty as well.
        for (int i = 1; i <= 22; ++i) details << QString("Add%1").arg(i);
        for (const QString& field : details)
            QVERIFY2(row->text(field).isEmpty(), qPrintable(field + ": " + row->text(field)));
    }

    // The system's printer through the print service: which printer problem stops a print, a
    // printer or a print service that takes no job, and a job taken whole.
    void printerProblems_data() {
        QTest::addColumn<bool>("service");
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<QString>("defaultPrinter");
        QTest::addColumn<QString>("printerRefuses");
        QTest::addColumn<QString>("jobRefused");
        QTest::addColumn<QString>("error");  // empty: printed
        // Errors found before a printer is chosen start with none; errors from a chosen printer
        // end with nothing.
        const QString none = "No default printer is set up.\r";
        const QString nothing = "\rNothing was printed.";
        const QStringList two = {"Office", "Slips"};
        const QString no;
        QTest::newRow("print service not running")
            << false << QStringList() << no << no << no << none + "The print service is not running.";
        QTest::newRow("no printer")
            << true << QStringList() << no << no << no << none + "No printer is installed.";
        QTest::newRow("printers, none the default")
            << true << two << no << no << no
            << none + "Printers are installed, but none of them is the default: Office, Slips.";
        QTest::newRow("printer takes no jobs")
            << true << two << "Slips" << "it does not accept jobs (Paper jam)" << no
            << "The printer \"Slips\" cannot print: it does not accept jobs (Paper jam)." + nothing;
        QTest::newRow("job refused")
            << true << two << "Slips" << no << "Destination \"Slips\" is not accepting jobs."
            << "The printer \"Slips\" refused the print: Destination \"Slips\" is not accepting "
               "jobs." + nothing;
        // No error: the job is taken.
        QTest::newRow("printed") << true << two << "Slips" << no << no << no;
    }
    void printerProblems() {
        QFETCH(bool, service);
        QFETCH(QStringList, printers);
        QFETCH(QString, defaultPrinter);
        QFETCH(QString, printerRefuses);
        QFETCH(QString, jobRefused);
        QFETCH(QString, error);
        test::TestHome home;
        // FakePrintSystem is the print service for as long as it lives.
        FakePrintSystem cups;
        cups.printers = {service, printers, defaultPrinter};
        cups.printerRefuses = printerRefuses;
        cups.jobRefused = jobRefused;
        dbModule::OpenCompanyDatabase();
        setRoute("N", "N", "Y");  // the built-in slip straight to the printer
        try {
            PrintSlipByRoute(sampleSlip());
            QVERIFY2(error.isEmpty(), "printed");
        } catch (const RuntimeError& e) {
            // Every printer problem is error 482, told apart by its description.
            QCOMPARE(e.number(), 482L);
            QCOMPARE(e.description(), error);
        }
        // A refused print submits no job; a successful one submits exactly one, to the default
        // printer, titled "Weigh slip", with the slip's text.
        QCOMPARE(cups.jobs.size(), error.isEmpty() ? 1 : 0);
        if (error.isEmpty()) {
            QCOMPARE(cups.jobs[0].printer, QString("Slips"));
            QCOMPARE(cups.jobs[0].title, QString("Weigh slip"));
            for (const char* expected : {"PB10AX4521", "Slip No. 12", "9214.5", "225.50"})
                QVERIFY2(cups.jobs[0].text.contains(expected), expected);
        }
    }

    // A printer chosen in the print dialog gets the job with the dialog's choices, and its
    // refusal names it.
    void chosenPrinter() {
        test::TestHome home;
        FakePrintSystem cups;
        dbModule::OpenCompanyDatabase();
        dbModule::OpenPrintingDatabase();
        StagePrinting(dbModule::Printing(), dbModule::Company(), sampleSlip());
        // The rows the staging left in Printing, which the built-in layout draws.
        const QVector<Row> rows = ReportRows(dbModule::Printing(), "Printing");
        QPrinter printer(QPrinter::HighResolution);
        // Three collated copies chosen as in the print dialog; they reach the job as the options
        // copies=3 and Collate=True.
        printer.setCopyCount(3);
        printer.setCollateCopies(true);
        SendToPrinter(printer, "Office", BuiltInSlipLayout(), rows);
        QCOMPARE(cups.jobs.size(), 1);
        QCOMPARE(cups.jobs[0].printer, QString("Office"));
        QVERIFY(cups.jobs[0].text.contains("PB10AX4521"));
        QVERIFY(cups.jobs[0].options.contains({"copies", "3"}));
        QVERIFY(cups.jobs[0].options.contains({"Collate", "True"}));
        // Now the named printer refuses: the error names it and no second job is submitted.
        cups.printerRefuses = "the print service is not running";
        try {
            SendToPrinter(printer, "Office", BuiltInSlipLayout(), rows);
            QFAIL("printed on a printer that takes no job");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.description(), QString("The printer \"Office\" cannot print: the print "
                                              "service is not running.\rNothing was printed."));
        }
        QCOMPARE(cups.jobs.size(), 1);
    }

    void userLayoutFaults_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QByteArray() << "File not found";
        // The expected texts are matched as parts of the error's description.
        QTest::newRow("not JSON") << QByteArray("{\"page\": ") << "WeightSlip.rpt: character";
        QTest::newRow("no page") << QByteArray("{\"items\": []}") << "WeightSlip.rpt: page: \"page\" is missing";
        QTest::newRow("unknown item") << QByteArray("{\"page\":{\"width\":100,\"height\":100},\"items\":[{\"type\":\"circle\"}]}")
                                      << "WeightSlip.rpt: item 1: unknown type \"circle\"";
        QTest::newRow("field without name") << QByteArray("{\"page\":{\"width\":100,\"height\":100},\"items\":[{\"type\":\"field\",\"x\":0,\"y\":0,\"w\":5,\"h\":5}]}")
                                            << "WeightSlip.rpt: item 1: \"field\" is missing";
        QTest::newRow("bad format") << QByteArray("{\"page\":{\"width\":100,\"height\":100},\"items\":[{\"type\":\"field\",\"field\":\"N1\",\"format\":\"money\",\"x\":0,\"y\":0,\"w\":5,\"h\":5}]}")
                                    << "unknown format \"money\"";
    }
    void userLayoutFaults() {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        test::TestHome home;
        // An empty content writes no file, which is the missing-layout case.
        if (!content.isEmpty()) {
            QFile f(home.file("WeightSlip.rpt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        dbModule::OpenCompanyDatabase();
        // The preview dialog route and the viewer route both load the layout file, and both must
        // fail with the same message.
        for (const char* classic : {"Y", "N"}) {
            setRoute("Y", classic, "N");
            try {
                PrintSlipByRoute(sampleSlip());
                QFAIL("printed with a faulty layout");
            } catch (const RuntimeError& e) {
                QVERIFY2(e.description().contains(says), qPrintable(e.description()));
            }
        }
        // A failed layout leaves no viewer and no dialog open.
        QVERIFY(mdi_->subWindowList().isEmpty());
        QVERIFY(topLevelsNamed("CrystalReport1").isEmpty());
    }

    // The preview's own controls: print through "the printer", export to a chosen PDF file,
    // zoom and fit; a one-page report has no page steps.
    void previewControls() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        const QString printed = home.file("printer.pdf");
        qputenv("TOLVANE_PRINT_PDF", printed.toUtf8());
        dbModule::OpenCompanyDatabase();
        setRoute("N", "N", "N");
        PrintSlipByRoute(sampleSlip());
        QVERIFY(QTest::qWaitForWindowActive(mdi_));
        auto* viewer = qobject_cast<frmCRViewer*>(mdi_->activeSubWindow()->widget());
        // Nothing is printed until the preview's print control is pressed.
        QVERIFY(!QFile::exists(printed));
        press(viewer, "printReport");
        const QString text = test::PdfText(printed);
        for (const char* expected :
             {"Sunrise Weighbridge", "PB10AX4521", "O'Brien & Sons", "9214.5", "Slip No. 12"})
            QVERIFY2(text.contains(expected), expected);

        // The first export is cancelled and writes nothing; the second is answered with a name
        // without extension, and ".pdf" is added to it.
        prompts.cancel();
        press(viewer, "exportReport");
        prompts.answerText(home.file("slip 12"));
        press(viewer, "exportReport");
        // Two file requests, the last a save request filtered to PDF files; the exported file has
        // the same text as the print.
        QCOMPARE(prompts.asked().size(), 2);
        const FileRequest& asked = prompts.asked().last().file;
        QCOMPARE(asked.kind, FileRequest::SaveFile);
        QCOMPARE(asked.filter, QString("PDF files (*.pdf)"));
        QCOMPARE(test::PdfText(home.file("slip 12.pdf")), text);
        // A path into a folder that does not exist is reported as error 75 in a message, not
        // thrown out of the viewer.
        prompts.answerText(home.file("no such folder/slip.pdf"));
        press(viewer, "exportReport");
        QVERIFY(prompts.lastMessage().text.startsWith("Error No. : 75\rPath/File access error: "));

        // The preview opens at 115%; one step in shows 144%, and two steps out from there show
        // 92%.
        QCOMPARE(labelText(viewer, "zoomLabel"), QString("115%"));
        press(viewer, "zoomIn");
        QCOMPARE(labelText(viewer, "zoomLabel"), QString("144%"));
        press(viewer, "zoomOut");
        press(viewer, "zoomOut");
        QCOMPARE(labelText(viewer, "zoomLabel"), QString("92%"));
        auto* pages = viewer->CRViewer1->findChild<QPrintPreviewWidget*>();
        press(viewer, "fitWidth");
        // Fit to width and fit to page set the preview's zoom mode, and the label then shows the
        // fitted zoom factor rounded to a whole percent.
        QCOMPARE(pages->zoomMode(), QPrintPreviewWidget::FitToWidth);
        press(viewer, "fitPage");
        QCOMPARE(pages->zoomMode(), QPrintPreviewWidget::FitInView);
        QCOMPARE(labelText(viewer, "zoomLabel"),
                 QString("%1%").arg(qRound(pages->zoomFactor() * 100)));
        // A report of one page hides the page step controls.
        QVERIFY(!shown(viewer, "nextPage"));
        // The Close button stands in front of the viewer, in its row of controls and clear of them.
        QVERIFY(viewer->cmdClose->isVisible());
        QVERIFY(viewer->cmdClose->geometry().bottom() < viewer->CRViewer1->controlsHeight());
        QVERIFY(!viewer->cmdClose->geometry().intersects(
            viewer->CRViewer1->findChild<QToolBar*>()->geometry()));
    }

    // A report of several pages: the page steps, and a print of every page.
    void pageSteps() {
        test::TestHome home;
        const QString printed = home.file("printer.pdf");
        qputenv("TOLVANE_PRINT_PDF", printed.toUtf8());
        dbModule::OpenCompanyDatabase();
        dbModule::OpenPrintingDatabase();
        for (const char* vehicle : {"FIRST-1", "SECOND-2", "THIRD-3"})
            dbModule::Printing().addRow("Printing", {{"T2", vehicle}, {"N1", 1}});
        // The viewer is opened on the built-in slip's report id directly, without a print route.
        modVoucherModify::ReportId = modVoucherModify::kBuiltInSlip;
        ShowReportViewer();
        QVERIFY(QTest::qWaitForWindowActive(mdi_));
        auto* viewer = qobject_cast<frmCRViewer*>(mdi_->activeSubWindow()->widget());
        QCOMPARE(labelText(viewer, "pageLabel"), QString("Page 1 of 3"));
        // The step back is disabled on the first page, and the step forward on the last.
        QVERIFY(!viewer->CRViewer1->findChild<QAction*>("previousPage")->isEnabled());
        press(viewer, "nextPage");
        QCOMPARE(labelText(viewer, "pageLabel"), QString("Page 2 of 3"));
        press(viewer, "lastPage");
        QCOMPARE(labelText(viewer, "pageLabel"), QString("Page 3 of 3"));
        QVERIFY(!viewer->CRViewer1->findChild<QAction*>("nextPage")->isEnabled());
        press(viewer, "firstPage");
        QCOMPARE(viewer->CRViewer1->currentPage(), 1);
        // Printing from page 1 still prints all three pages; pdftotext separates pages with a form
        // feed.
        press(viewer, "printReport");
        const QStringList printedPages = test::PdfText(printed).split('\f', Qt::SkipEmptyParts);
        QCOMPARE(printedPages.size(), 3);
        QVERIFY(printedPages.at(1).contains("SECOND-2"));
    }

    // On an X server with a window manager (run-under-wm.sh), a preview opened in a window that
    // was just maximized shows on screen exactly the page the view draws: the whole slip once.
    void previewWholeOnScreen() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server with a window manager");
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        setRoute("N", "N", "N");
        // A main window as the program's: controls above its windows' area, shown maximized.
        delete mdi_;
        // mdi_ is cleared so that cleanup does not delete it a second time.
        mdi_ = nullptr;
        QMainWindow main;
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        auto* ribbon = new QWidget;
        ribbon->setFixedHeight(130);  // as tall as the program's ribbon: the page does not fit
        main.setMenuWidget(ribbon);
        // The print now opens its viewer in the new area inside the maximized window.
        SetMdiArea(area);
        main.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        PrintSlipByRoute(sampleSlip());
        auto* viewer = qobject_cast<frmCRViewer*>(area->activeSubWindow()->widget());
        // The screen is compared only after the viewer's final pass has run once.
        QTRY_COMPARE(viewer->finalCalls(), 1);
        QWidget* page = viewer->CRViewer1->findChild<QGraphicsView*>()->viewport();
        // The screen's picture over the viewport against what the viewport draws itself; QTRY
        // retries until they match or its time runs out.
        const auto screen = [page] {
            const QPoint at = page->mapToGlobal(QPoint(0, 0));
            return page->screen()
                ->grabWindow(0, at.x(), at.y(), page->width(), page->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const auto drawn = [page] {
            return page->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        QTRY_VERIFY2(screen() == drawn(), "the screen shows another picture than the view draws");
    }

    void twoPreviewsAndEscape() {
        test::TestHome home;
        dbModule::OpenCompanyDatabase();
        setRoute("N", "N", "N");
        PrintSlipByRoute(sampleSlip());
        PrintedSlip second = sampleSlip();
        second.vehicleNo = "HR55Z1";
        // A second print opens a second viewer in front of the first.
        PrintSlipByRoute(second);
        QCOMPARE(mdi_->subWindowList().size(), 2);
        auto* front = qobject_cast<frmCRViewer*>(mdi_->activeSubWindow()->widget());
        QCOMPARE(front->rows().first().text("T2"), QString("HR55Z1"));
        QTRY_COMPARE(front->finalCalls(), 1);
        // Settled, the preview shows the top of the slip.
        const QScrollBar* scroll =
            front->CRViewer1->findChild<QGraphicsView*>()->verticalScrollBar();
        // The scroll range is not empty, so resting at the minimum means the top of a page taller
        // than the view is shown.
        QVERIFY(scroll->maximum() > scroll->minimum());
        QCOMPARE(scroll->value(), scroll->minimum());
        // 450 ms more gives any further final pass time to run.
        QTest::qWait(450);
        QCOMPARE(front->finalCalls(), 1);  // once per window
        // Escape closes only the front viewer; the first stays, with its Close button.
        QTest::keyClick(front->CRViewer1, Qt::Key_Escape);
        QTRY_COMPARE(mdi_->subWindowList().size(), 1);
        auto* other = qobject_cast<frmCRViewer*>(mdi_->subWindowList().first()->widget());
        QCOMPARE(other->rows().first().text("T2"), QString("PB10AX4521"));
        QVERIFY(other->cmdClose->isVisible());
    }
};

QTEST_MAIN(tst_SlipPrinting)
#include "tst_slipprinting.moc"
