// Draws the windows a user meets into PNG files, so anyone can look at them without a display.
#include "admin/frmsuperuser.h"
#include "core/prompts.h"
#include "core/widgets.h"
#include "datacare/frmselectcompany.h"
#include "shell/frmlogin.h"
#include "shell/frmsplash.h"
#include "shell/mdimain.h"
#include "shell/windows.h"
#include "slips/report/reportlayout.h"
#include "slips/report/slipprinting.h"
#include "tools/nullmend/form1.h"
#include "tools/refresh/frmcompanymaster.h"

#include <QPainter>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

using namespace tolvane;

namespace {
QString outDir;

// Repaints first so the grab shows the widget as it is now rather than waiting on a queued update.
// Success prints the path and failure goes to stderr, but the run goes on either way, so one file
// that cannot be written does not stop the later shots.
void save(QWidget* w, const QString& name) {
    w->repaint();
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    if (!w->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

// Prompts are answered with their default and printed instead of shown.
class PrintingPrompter : public Prompter {
public:
    // Each prompt is printed on one output line, with its carriage returns turned into spaces. The
    // request's own default answer is returned, so any flow that asks something goes on without a
    // user.
    Answer message(const MessageRequest& r) override {
        std::printf("prompt: %s\n", qPrintable(QString(r.text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        return r.defaultAnswer;
    }
    // Input and file requests get no answer at all, so a caller that asks for one goes on without
    // a value.
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
    QString chooseFile(const FileRequest&) override { return {}; }
};
}  // namespace

// A sample weighing.
PrintedSlip sampleSlip() {
    // The values agree with one another, so the slip and the preview show consistent figures. The
    // bags weigh 40 × 0.5 = 20, and net is 15420 − 6180 − 20 = 9220.
    PrintedSlip s;
    s.grossTare = QStringLiteral("Tare");
    s.vchNo = QStringLiteral("1284");
    s.grossWt = 15420;
    s.tareWt = 6180;
    s.bags = 40;
    s.wpb = 0.5;
    s.bagsWt = 20;
    s.netWt = 9220;
    s.firstCharges = 150;
    s.secondCharges = 75.5;
    s.vehicleNo = QStringLiteral("PB10AX4521");
    s.supplierName = QStringLiteral("Gill Traders");
    s.buyerName = QStringLiteral("Punjab Flour Mills");
    s.itemName = QStringLiteral("Wheat");
    s.fromDate = QDate(2026, 3, 5);
    s.toDate = QDate(2026, 3, 5);
    s.fromTime = QStringLiteral("09:15 AM");
    s.toTime = QStringLiteral("11:40 AM");
    s.challanNo = QStringLiteral("CH-0771");
    s.gatePassNo = QStringLiteral("GP-318");
    return s;
}

// The built-in slip filled with the sample weighing, drawn at 150 dots per inch.
void saveSlip(const QString& name) {
    const PrintedSlip s = sampleSlip();
    // The company fields the slip prints, given as a Row of field names with a matching list of
    // values, so the slip is drawn without opening any company database.
    const Row company(std::make_shared<QStringList>(QStringList{
                          QStringLiteral("CompanyName"), QStringLiteral("Address"), QStringLiteral("Address2"),
                          QStringLiteral("City"), QStringLiteral("Phone"), QStringLiteral("Mobile"),
                          QStringLiteral("Email"), QStringLiteral("TinNo"), QStringLiteral("CSTNo"),
                          QStringLiteral("DealsIn")}),
                      {QStringLiteral("Sunrise Weighbridge"), QStringLiteral("Plot 14, Industrial Area"),
                       QStringLiteral("Near Grain Market"), QStringLiteral("Ludhiana"), QStringLiteral("0161-555-0142"),
                       QStringLiteral("98150-00000"), QStringLiteral("office@example.com"), QStringLiteral("03AB1234"),
                       QStringLiteral("CST-5521"), QStringLiteral("Weighing of grain and goods")});
    // PrintingFields yields name and value pairs. They are split into two parallel lists because a
    // Row takes its names and values separately, in the same order.
    QStringList names;
    QVector<QVariant> values;
    for (const auto& [field, value] : PrintingFields(s, company)) {
        names << field;
        values << value;
    }
    const Row row(std::make_shared<QStringList>(names), values);
    const ReportLayout layout = BuiltInSlipLayout();
    const double dpi = 150;
    // Page sizes are divided by 25.4 to get inches and then scaled to 150 dots per inch. A page
    // 210 wide, for example, becomes 210 / 25.4 × 150 = 1240 pixels after truncation.
    QImage img(int(layout.pageWidth / 25.4 * dpi), int(layout.pageHeight / 25.4 * dpi), QImage::Format_RGB32);
    // 150 / 0.0254 gives about 5905 dots per meter. A painter on a QImage takes its logical dpi
    // from these values, so physical sizes drawn on it match the pixel size chosen above.
    img.setDotsPerMeterX(int(dpi / 0.0254));
    img.setDotsPerMeterY(int(dpi / 0.0254));
    // A QImage made with a size and format holds uninitialised pixels, so it is filled before
    // anything is painted on it.
    img.fill(Qt::white);
    QPainter p(&img);
    RenderPage(layout, row, p);
    // The painter is ended before saving so every drawing command has reached the image.
    p.end();
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    img.save(path);
    std::printf("%s\n", qPrintable(path));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tolvane_screens OUTPUT_FOLDER\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    QApplication::setWindowIcon(ThemeIcon(QStringLiteral("speedometer")));
    QDir().mkpath(outDir);
    PrintingPrompter prompts;
    setPrompter(&prompts);
    // An empty exit handler, so whatever the main window would run on exit does nothing while the
    // shots are taken.
    MdiMain::setExitHandler([] {});

    auto* splash = new frmSplash;
    // The splash timer is stopped so it cannot fire between the two grabs of the splash.
    splash->Timer1->stop();
    splash->show();
    save(splash, QStringLiteral("01-splash"));
    splash->backupProgress->setValue(40);  // as the daily backup shows behind it
    splash->backupProgress->show();
    save(splash, QStringLiteral("01-splash-backup"));
    splash->close();

    // The login shows once its load, the daily backup included, is over.
    QPointer<frmLogin> login = frmLogin::ShowLogin(nullptr, [] { QApplication::exit(); });
    // Runs the event loop until QApplication::exit, which the callback handed to ShowLogin calls.
    app.exec();
    // The QPointer turns null if the login window was deleted meanwhile. With no visible login
    // there is nothing further to draw, so the run ends with 1.
    if (!login || !login->isVisible()) return 1;
    save(login, QStringLiteral("02-login-users"));
    // Moves the login on to its password step. The password comes from TOLVANE_ADMIN_PASSWORD when
    // that is set.
    login->cmdNext_Click();
    login->txtPassword->setText(qEnvironmentVariable("TOLVANE_ADMIN_PASSWORD", QStringLiteral("admin")));
    save(login, QStringLiteral("03-login-password"));
    login->cmdLogin->click();
    // A refused login leaves no main window, and every later shot needs one.
    if (!MdiMain::exists()) return 1;
    MdiMain* main = MdiMain::instance();
    main->resize(1280, 800);
    save(main, QStringLiteral("04-main"));
    main->ACPRibbon2_ButtonClick(QStringLiteral("1"), QStringLiteral("Auto"));
    save(main, QStringLiteral("05-main-auto-slip"));
    for (const char* name : {"frmMilkPurchase", "frmManual", "frmMilkPurchaseRegister", "frmOptions",
                             "frmCompany", "frmBackup", "frmRestore", "frmRemoveNull"}) {
        // Each form is made fresh by its factory, shown, grabbed and closed before the next one.
        QWidget* w = FormFactories().value(QString::fromLatin1(name))();
        w->show();
        save(w, QStringLiteral("06-") + QString::fromLatin1(name));
        w->close();
    }
    auto* chooser = new frmSelectCompany;
    chooser->show();
    save(chooser, QStringLiteral("07-frmSelectCompany"));
    chooser->close();
    // Only the converter has a child named Kilos. For the calendar findChild returns null, so no
    // text or key press is sent.
    for (const char* name : {"frmConversions", "frmCalendar"}) {
        QWidget* w = FormFactories().value(QString::fromLatin1(name))();
        w->show();
        // The converter after a kilogram was typed and Enter pressed.
        if (auto* kilos = w->findChild<QLineEdit*>(QStringLiteral("Kilos"))) {
            kilos->setText(QStringLiteral("1"));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(kilos, &enter);
        }
        save(w, QStringLiteral("07-") + QString::fromLatin1(name));
        w->close();
    }
    // The administration windows: each at rest, then with an entry begun.
    auto press = [](QWidget* w, const char* name) {
        // Does nothing when the window has no button of that name. This lets one script of steps
        // run on both administration windows, each of which has only some of the named children.
        if (auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name))) b->click();
    };
    auto type = [](QWidget* w, const char* name, const QString& text) {
        // Likewise skips a missing field, so the position name only reaches frmPosition and the
        // user fields only reach frmUsers.
        if (auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name))) e->setText(text);
    };
    // Names in the region's scripts: a position in Devanagari, then one each in Gurmukhi,
    // Gujarati, Bengali and Tamil, listed; a user in Devanagari holding the first.
    const QString weigher = QStringLiteral("तौल लिपिक");
    const QStringList otherScripts = {QStringLiteral("ਕੰਡਾ ਬਾਬੂ"), QStringLiteral("વજન કારકુન"),
                                      QStringLiteral("ওজন করণিক"), QStringLiteral("எடை எழுத்தர்")};
    for (const char* name : {"frmPosition", "frmUsers"}) {
        QWidget* w = FormFactories().value(QString::fromLatin1(name))();
        w->show();
        save(w, QStringLiteral("08-") + QString::fromLatin1(name));
        press(w, "cmdAdd");
        type(w, "txtPositionName", weigher);
        type(w, "txtUserName", QStringLiteral("रवि"));
        type(w, "txtPassword", QStringLiteral("secret"));
        // findText gives -1 when the position is not listed, and setCurrentIndex(-1) then leaves
        // the box with no selection.
        if (auto* positions = w->findChild<QComboBox*>(QStringLiteral("cboPosition")))
            positions->setCurrentIndex(positions->findText(weigher));
        for (const char* box : {"chkSalesAdd", "chkSalesView", "chkSalesPrint", "chkPurchaseView"})
            press(w, box);
        save(w, QStringLiteral("08-") + QString::fromLatin1(name) + QStringLiteral("-new"));
        if (qstrcmp(name, "frmPosition") == 0) {
            press(w, "cmdAdd");
            for (const QString& other : otherScripts) {
                press(w, "cmdAdd");
                type(w, "txtPositionName", other);
                press(w, "chkSalesView");
                press(w, "cmdAdd");
            }
            save(w, QStringLiteral("08-frmPosition-scripts"));
        }
        w->close();
    }
    {
        // Scoped to this block, so the window is destroyed as soon as its shot is taken.
        frmSuperUser w;
        w.show();
        press(&w, "cmdAdd");
        save(&w, QStringLiteral("08-frmSuperUser-new"));
    }
    // The delivered settings print into the report preview, inside the main window.
    try {
        // PrintSlipByRoute may throw RuntimeError. It is caught below and printed, so the slip
        // image and the companion programs are still drawn.
        PrintSlipByRoute(sampleSlip());
        QEventLoop settle;  // the preview settles on its first timer tick
        // The 400 ms single-shot ends this local loop. Until then, queued events and the preview's
        // first timer tick run before the grab.
        QTimer::singleShot(400, &settle, &QEventLoop::quit);
        settle.exec();
        save(main, QStringLiteral("09-preview"));
        // A narrow size, shot to show how the preview lays out when little room is left.
        main->resize(560, 500);
        save(main, QStringLiteral("09-preview-narrow"));
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "preview: %s\n", qPrintable(e.description()));
    }
    saveSlip(QStringLiteral("10-slip"));

    // The companion programs, each on the same program folder.
    frmCompanyMaster refresh;
    // Sized to its own size hint before showing.
    refresh.resize(refresh.sizeHint());
    refresh.show();
    save(&refresh, QStringLiteral("20-refresh"));
    Form1 nullmend;
    nullmend.show();
    save(&nullmend, QStringLiteral("21-nullmend"));
    return 0;
}
