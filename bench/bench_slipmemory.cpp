// Memory kept over a long working day: the program's resident memory and allocated heap after N
// prints (or statement openings) against after N/10, per print. A program that runs for weeks
// must keep nothing per slip. Each case goes through the program's own path: the built-in slip
// to the printer, the same slip again, the slip into the preview window which is then closed,
// slips typed into the manual slip window and saved with printing after save (the day's
// regular vehicles, parties and items, each slip with new weights, charges, times and codes),
// and the statement opened and closed. Between two steps the event loop runs, as between two
// of the operator's actions.
//
//   bench_slipmemory [--prints N] [--case TEXT] [--system-printer]
//
// N is 2000 unless given (a quarter of it for the statement). --case runs only the cases whose
// name holds TEXT, for a heap profiler (heaptrack). The printer is a print service that takes
// every job and prints nothing; --system-printer prints on the system's default printer
// instead (every job really goes to it: use a queue that discards them).

#include "bench/benchutil.h"
#include "bench/slipdatabase.h"
#include "core/dbmodule.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "core/programstart.h"
#include "core/prompts.h"
#include "slips/frmmanual.h"
#include "slips/frmmilkpurchaseregister.h"
#include "slips/report/printsystem.h"
#include "slips/report/slipprinting.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace tolvane;

namespace {

using bench::fail;

// Resident memory in KB, after the allocator has given back what it holds free.
double residentKb() {
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read /proc/self/statm"));
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Memory the program holds allocated, in KB: what resident memory says less the allocator's
// own spare room.
double heapKb() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1024.0;
}

// A print service that takes every job and prints nothing.
class TakingPrintSystem : public PrintSystem {
public:
    PrinterSetup setup() override {
        return {true, {QStringLiteral("Slips")}, QStringLiteral("Slips")};
    }
    QString refusal(const QString&) override { return {}; }
    QString submit(const QString&, const QString&, const QString&, const JobOptions&) override {
        return {};
    }
};

// Every box a step would show ends the benchmark instead: nothing here should ask or fail.
class FailingPrompter : public Prompter {
public:
    Answer message(const MessageRequest& r) override { fail(r.text); }
    std::optional<QString> input(const InputRequest& r) override { fail(r.prompt); }
    QString chooseFile(const FileRequest& r) override { fail(r.title); }
};

// Slip number n: the day's regular vehicles, parties and items; its own weights, charges,
// times and codes.
PrintedSlip slipNumber(int n) {
    Rng rng{0x9E3779B97F4A7C15ULL ^ (quint64(n) + 1) * 0x2545F4914F6CDD1DULL};
    static const char* const suppliers[] = {"Gill Traders", "Sharma Agro", "Patil & Sons",
                                            "Deshmukh Farms", "Kaur Brothers"};
    static const char* const items[] = {"Wheat", "Soyabean", "Cotton", "Maize", "Tur Dal"};
    PrintedSlip s;
    s.grossTare = QStringLiteral("Gross");
    s.vchNo = QString::number(n + 1);
    s.grossWt = 10000 + rng.below(30000);
    s.tareWt = 5000 + rng.below(5000);
    s.bags = rng.below(300);
    s.wpb = 0.5;
    s.bagsWt = s.bags * s.wpb;
    s.netWt = s.grossWt - s.tareWt - s.bagsWt;
    s.firstCharges = 50 + rng.below(20000) / 100.0;
    s.secondCharges = rng.below(5000) / 100.0;
    s.vehicleNo = QStringLiteral("MH12AB%1").arg(1000 + rng.below(40));
    s.supplierName = QString::fromLatin1(suppliers[rng.below(5)]);
    s.buyerName = QString::fromLatin1(suppliers[rng.below(5)]);
    s.itemName = QString::fromLatin1(items[rng.below(5)]);
    s.fromDate = QDate(2024, 1, 1).addDays(n % 365);
    s.toDate = s.fromDate;
    s.fromTime = QStringLiteral("09:%1:00 AM").arg(n % 60, 2, 10, QLatin1Char('0'));
    s.toTime = QStringLiteral("11:%1:00 AM").arg(n % 60, 2, 10, QLatin1Char('0'));
    s.challanNo = QStringLiteral("CH-%1").arg(rng.next() % 100000000);
    s.gatePassNo = QStringLiteral("GP-%1").arg(rng.below(1000000));
    return s;
}

void setRoute(const char* ot4) {
    dbModule::ExecuteSQL(
        QStringLiteral("UPDATE Options SET OT2 = 'Y', AskForBillPrinting = 'N', OT3 = 'N', "
                       "OT19 = 'N', OT4 = ?"),
        {QString::fromLatin1(ot4)});
}

// What the program's event loop does between two of the operator's actions.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void closeAllWindows(QMdiArea& area) {
    for (QMdiSubWindow* sub : area.subWindowList()) sub->close();
    settle();
}

void print(const PrintedSlip& slip) {
    try {
        PrintSlipByRoute(slip);
    } catch (const RuntimeError& e) {
        fail(e.description());
    }
}

template <class T>
T* control(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) fail(QStringLiteral("no control %1").arg(QString::fromLatin1(name)));
    return c;
}

// Replaces a box's text by keys, as the operator does.
void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// The slip typed into the manual window and saved; the save prints it.
void saveInWindow(QWidget* w, const PrintedSlip& s) {
    auto* kind = control<QComboBox>(w, "cboGrossTare");
    kind->setCurrentText(s.grossTare);
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Return);
    settle();
    typeInto(control<QLineEdit>(w, "txtFromTime"), s.fromTime);
    typeInto(control<QLineEdit>(w, "txtGrossWt"), QString::number(s.grossWt));
    typeInto(control<QLineEdit>(w, "txtTareWt"), QString::number(s.tareWt));
    typeInto(control<QLineEdit>(w, "txtToTime"), s.toTime);
    typeInto(control<QComboBox>(w, "cboVehicleNo")->lineEdit(), s.vehicleNo);
    typeInto(control<QComboBox>(w, "cboSupplierName")->lineEdit(), s.supplierName);
    typeInto(control<QComboBox>(w, "cboBuyerName")->lineEdit(), s.buyerName);
    typeInto(control<QComboBox>(w, "cboItemName")->lineEdit(), s.itemName);
    typeInto(control<QLineEdit>(w, "txtBags"), QString::number(s.bags));
    typeInto(control<QLineEdit>(w, "txtWPB"), QString::number(s.wpb));
    typeInto(control<QLineEdit>(w, "txtFirstCharges"), QString::number(s.firstCharges));
    typeInto(control<QLineEdit>(w, "txtSecondCharges"), QString::number(s.secondCharges));
    typeInto(control<QLineEdit>(w, "txtChallanNo"), s.challanNo);
    typeInto(control<QLineEdit>(w, "txtGatePassNo"), s.gatePassNo);
    QTest::mouseClick(control<QPushButton>(w, "cmdSave"), Qt::LeftButton);
}

qint64 storedSlips() {
    return dbModule::Company()
        .scalar(
            QStringLiteral("SELECT count(*) FROM Voucher WHERE TransactionType = 'Weight Slip'"))
        .toLongLong();
}

struct Case {
    const char* name;
    int steps;
    std::function<void()> setup;
    std::function<void(int)> step;   // one print or opening, numbered from 0
    std::function<void(int)> check;  // after all steps, given their number
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int prints = 2000;
    QString only;
    bool systemPrinter = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--prints") && i + 1 < args.size() &&
            args[i + 1].toInt() >= 40)
            prints = args[++i].toInt();
        else if (args[i] == QLatin1String("--case") && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == QLatin1String("--system-printer"))
            systemPrinter = true;
        else
            fail(QStringLiteral("usage: %1 [--prints N] [--case TEXT] [--system-printer]")
                     .arg(QFileInfo(args[0]).fileName()));
    }
    // Started as the program starts, with a program folder of fresh delivered databases.
    if (!StartProgram(QStringLiteral("Tolvane"), QStringLiteral("speedometer")))
        fail(QStringLiteral("the program cannot start"));
    QTemporaryDir home;
    for (const char* file : {"Bookwell12.mdb", "Companies12.mdb", "Package.mdb"}) {
        const QString name = QString::fromLatin1(file);
        if (!QFile::copy(QStringLiteral(TOLVANE_PRISTINE_DIR "/") + name, home.filePath(name)))
            fail(QStringLiteral("cannot copy the delivered %1").arg(name));
        QFile::setPermissions(home.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    qputenv("TOLVANE_HOME", home.path().toUtf8());
    qputenv("TOLVANE_DB_PASSWORD", bench::kBenchKey);
    qunsetenv("TOLVANE_PRINT_PDF");
    TakingPrintSystem takesEverything;
    if (!systemPrinter) setPrintSystem(&takesEverything);
    FailingPrompter prompts;
    setPrompter(&prompts);
    QMdiArea area;
    area.resize(1280, 800);
    area.show();
    SetMdiArea(&area);
    dbModule::OpenCompanyDatabase();
    // The window's saves are made by a logged-in account: the delivered ADMIN.
    const auto admin =
        dbModule::Company().firstRow(QStringLiteral("SELECT * FROM Users WHERE UserID = 1"));
    if (!admin) fail(QStringLiteral("no user 1 to save slips as"));
    modVoucherModify::LogIn(*admin);

    std::unique_ptr<frmManual> window;
    qint64 slipsBefore = 0;
    const Case cases[] = {
        {"new slips to the printer",
         prints,
         [] { setRoute("Y"); },
         [](int n) { print(slipNumber(n)); },
         {}},
        {"one slip again", prints, [] { setRoute("Y"); }, [](int) { print(slipNumber(7)); }, {}},
        {"new slips in the preview",
         prints,
         [] { setRoute("N"); },
         [&](int n) {
             print(slipNumber(n));
             closeAllWindows(area);
         },
         {}},
        {"slip window saves and prints", prints,
         [&] {
             setRoute("Y");
             window = std::make_unique<frmManual>();
             window->show();
             slipsBefore = storedSlips();
         },
         [&](int n) { saveInWindow(window.get(), slipNumber(n)); },
         [&](int steps) {
             if (storedSlips() - slipsBefore != steps)
                 fail(QStringLiteral("the window saved %1 slips of %2")
                          .arg(storedSlips() - slipsBefore)
                          .arg(steps));
             window.reset();
         }},
        {"statement opened",
         prints / 4,
         [] {},
         [&](int) {
             ShowForm(new frmMilkPurchaseRegister);
             settle();  // its activation lists the day's slips
             closeAllWindows(area);
         },
         {}},
    };

    std::printf("%-30s %6s %18s %18s %16s\n", "case", "N", "after N/10", "after N",
                "kept per step");
    std::printf("%-30s %6s %18s %18s %16s\n", "", "", "resident  heap", "resident  heap",
                "resident  heap");
    bool met = true;
    for (const Case& c : cases) {
        if (!QString::fromLatin1(c.name).contains(only)) continue;
        c.setup();
        const int n = c.steps;
        int step = 0;
        // Whatever fills once (fonts, styles, the print path's first use) is warm first.
        for (; step < n / 20 + n / 10; ++step) c.step(step), settle();
        const double early = residentKb(), earlyHeap = heapKb();
        for (; step < n / 20 + n; ++step) c.step(step), settle();
        const double late = residentKb(), lateHeap = heapKb();
        if (c.check) c.check(step);
        const int counted = n - n / 10;
        const double per = (late - early) / counted, perHeap = (lateHeap - earlyHeap) / counted;
        met = met && per < 1.0 && perHeap < 1.0;
        std::printf("%-30s %6d %8.0f %8.0f %8.0f %8.0f %7.2f %7.2f KB\n", c.name, n, early,
                    earlyHeap, late, lateHeap, per, perHeap);
    }
    std::printf("target: under 1 KB kept per print or opening: %s\n", met ? "met" : "NOT met");
    setPrompter(nullptr);
    setPrintSystem(nullptr);
    return met ? 0 : 1;
}
