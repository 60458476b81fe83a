/*
 * Builds the program's single main window: a ribbon above an MDI area, a menu bar switched on only
 * where the ribbon does not reach, a status bar, and a one-second timer for the daily summary.
 * instance() creates the window and runs MDIForm_Load, which sets the menu states, builds the
 * ribbon from the current user's rights, opens the company database and arms the summary. Ribbon
 * buttons and menu items make windows through factories_, keeping one open window per name in
 * singles_. A company replace closes stale windows and rereads the options. Closing is refused
 * while a coder job runs, and an application-wide filter settles shortcut clashes between menu
 * mnemonics and window buttons.
 */
#include "shell/mdimain.h"

#include "core/clock.h"
#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "datacare/coderjob.h"
#include "shell/acpribbon.h"
#include "shell/dailysummary.h"
#include "shell/shellstore.h"
#include "shell/windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace tolvane {

namespace {
// The single instance; the destructor resets it, so exists() turns false once the window is
// deleted.
MdiMain* theMain = nullptr;
// When set, ExitProgram calls this handler instead of QApplication::exit.
std::function<void(int)> exitHandler;

const char* kFeedbackAddress = "mailto:support@tolvane.example";

// Windows of fixed size: they keep their size and offer no maximize.
const QStringList kFixedForms = {QStringLiteral("frmCompany"), QStringLiteral("frmBackup"),
                                 QStringLiteral("frmRestore")};
}  // namespace

MdiMain* MdiMain::instance() {
    // If MDIForm_Load throws, the half-built window is deleted and the error is rethrown; the
    // destructor clears theMain, so the next call builds the window afresh.
    if (!theMain) {
        theMain = new MdiMain;
        try {
            theMain->MDIForm_Load();
        } catch (...) {
            delete theMain;
            throw;
        }
    }
    return theMain;
}

bool MdiMain::exists() { return theMain != nullptr; }

void MdiMain::setExitHandler(std::function<void(int)> handler) { exitHandler = std::move(handler); }

void MdiMain::setExitHandler(std::function<void()> handler) {
    // The no-argument form wraps the handler so that it ignores the status. An empty handler
    // clears the slot, which brings back QApplication::exit.
    exitHandler = handler ? [handler = std::move(handler)](int) { handler(); }
                          : std::function<void(int)>();
}

void MdiMain::ExitProgram(int status) {
    if (exitHandler)
        exitHandler(status);
    else
        QApplication::exit(status);
}

MdiMain::MdiMain() {
    setObjectName(QStringLiteral("MdiMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ACPRibbon2 = new ACPRibbon(central);
    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // A window opens at its own size, also in front of a maximized one (the report preview).
    mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    layout->addWidget(ACPRibbon2);
    layout->addWidget(mdiArea, 1);
    setCentralWidget(central);
    // The area is handed to SetMdiArea here and taken back in the destructor.
    SetMdiArea(mdiArea);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // The summary gets a callback rather than a database reference, so each call returns whatever
    // dbModule::Company() is at that moment, also after a replace.
    summary_ = new DailySummary([]() -> Database& { return dbModule::Company(); }, this);
    connect(summary_, &DailySummary::sent, this, &MdiMain::summarySent);

    st1 = new QStatusBar(this);
    st1->setObjectName(QStringLiteral("st1"));
    st1->addWidget(new QLabel(QStringLiteral("Tolvane"), st1));
    st1->addWidget(new QLabel(QStringLiteral("Weighbridge slips"), st1), 1);
    setStatusBar(st1);

    // The menus must exist before MDIForm_Load, because ShowNoCompanyMenus and switchOnMenus look
    // items up by name and use the results without a null check.
    buildMenus();
    factories_ = FormFactories();
    connect(ACPRibbon2, &ACPRibbon::ButtonClick, this, &MdiMain::ACPRibbon2_ButtonClick);
    connect(&dbModule::Events(), &dbModule::CompanyEvents::replaced, this,
            &MdiMain::CompanyReplaced);
    // Shortcuts go to their owners, the menu bar or a window's button, past this filter.
    qApp->installEventFilter(this);
    resize(1024, 700);
}

MdiMain::~MdiMain() {
    // Only the registered instance clears theMain.
    if (theMain == this) theMain = nullptr;
    SetMdiArea(nullptr);
}

void MdiMain::buildMenus() {
    // One menu entry: form names the window it opens and is empty for commands without a window. A
    // null slot marks an entry that has no command in this program.
    struct Item {
        const char* name;
        const char* caption;
        void (MdiMain::*slot)();
        const char* form = "";
    };
    struct Top { const char* name; const char* caption; QList<Item> items; };
    const QList<Top> tops = {
        {"mnuCompany", "&Company",
         {{"mnuCreateCompany", "&New", nullptr},
          {"mnuOpen", "&Open", nullptr},
          {"mnuCompanyInfo", "{IMG:17}Company &Info", &MdiMain::mnuCompanyInfo_Click, "frmCompany"},
          {"mnuClose", "&Close", nullptr},
          {"mnuUser", "{IMG:19}&User", &MdiMain::mnuUser_Click, "frmUsers"},
          {"mnuUserProfile", "User Profile", &MdiMain::mnuUserProfile_Click, "frmPosition"},
          {"mnuBackup", "{IMG:7}&Backup", &MdiMain::mnuBackup_Click, "frmBackup"},
          {"mnuRestore", "{IMG:25}&Restore", &MdiMain::mnuRestore_Click, "frmRestore"},
          {"mnuOptions", "{IMG:61}&Options", &MdiMain::mnuOptions_Click, "frmOptions"},
          {"mnuVoucherNumbering", "Voucher Numbering", nullptr},
          {"mnuChangeFinancialYear", "Change Financial Year", nullptr},
          {"mnuChangeDatabasePath", "Change Database Path", nullptr},
          {"mnuExit", "{IMG:44}E&xit", &MdiMain::mnuExit_Click}}},
        {"mnuAdministration", "&Administration", {}},
        {"mnuTransaction", "&Transaction", {}},
        {"mnuDisplay", "&Display", {}},
        {"mnuUtilities", "&Utilities",
         {{"mnuCalculator", "{IMG:8}&Calculator", &MdiMain::mnuCalculator_Click},
          {"mnuCalendar", "{IMG:51}Ca&lendar", &MdiMain::mnuCalendar_Click, "frmCalendar"},
          {"mnuConversion", "Conversions", &MdiMain::mnuConversion_Click, "frmConversions"}}},
        {"mnuhelp", "&Help",
         {{"mnuRemoveNull", "Remove null", &MdiMain::mnuRemoveNull_Click, "frmRemoveNull"},
          {"mnuSendFeedback", "{IMG:56}Send &Feedback", &MdiMain::mnuSendFeedback_Click}}},
    };
    // A stored caption may begin with a picture's code, "{IMG:17}": the picture is shown as the
    // item's icon, the code is not shown.
    static const QRegularExpression pictureCode(QStringLiteral("^\\{IMG:(\\d+)\\}"));
    // A code missing from MenuImages gives an empty icon; the code is still removed from the
    // caption.
    const QMap<int, QIcon> pictures = MenuImages();
    for (const Top& top : tops) {
        QMenu* m = menuBar()->addMenu(QString::fromLatin1(top.caption));
        m->setObjectName(QString::fromLatin1(top.name));
        menus_.insert(m->objectName(), m);
        for (const Item& item : top.items) {
            QString caption = QString::fromLatin1(item.caption);
            QIcon icon;
            // "{IMG:17}Company &Info" captures 17, takes pictures[17] as the icon, and removes the
            // 8 characters of the code, leaving "Company &Info".
            if (const QRegularExpressionMatch code = pictureCode.match(caption); code.hasMatch()) {
                icon = pictures.value(code.captured(1).toInt());
                caption.remove(0, code.capturedLength());
            }
            QAction* a = m->addAction(icon, caption);
            a->setObjectName(QString::fromLatin1(item.name));
            if (item.slot) {
                connect(a, &QAction::triggered, this, item.slot);
                // Only items with a slot get an itemForms_ entry; startsHere reads its absence as
                // "no command".
                itemForms_.insert(a->objectName(), QString::fromLatin1(item.form));
            }
            items_.insert(a->objectName(), a);
        }
        // Switched off as designed: the ribbon is the way in.
        m->menuAction()->setEnabled(false);
    }
    // The lookup returns nullptr for an unknown name; mnuCalculator is in the table above.
    items_.value(QStringLiteral("mnuCalculator"))->setShortcut(Qt::Key_F11);
}

QMenu* MdiMain::menu(const QString& name) const { return menus_.value(name); }
QAction* MdiMain::menuItem(const QString& name) const { return items_.value(name); }

void MdiMain::ShowNoCompanyMenus() {
    ACPRibbon2->setVisible(false);
    for (const char* on : {"mnuCreateCompany", "mnuOpen", "mnuBackup", "mnuRestore",
                           "mnuChangeDatabasePath", "mnuChangeFinancialYear", "mnuExit"})
        items_.value(QString::fromLatin1(on))->setEnabled(true);
    for (const char* off : {"mnuCompanyInfo", "mnuClose", "mnuUser", "mnuOptions", "mnuVoucherNumbering"})
        items_.value(QString::fromLatin1(off))->setEnabled(false);
    for (const char* off : {"mnuAdministration", "mnuTransaction", "mnuDisplay", "mnuUtilities", "mnuhelp"})
        menus_.value(QString::fromLatin1(off))->menuAction()->setEnabled(false);
    // The title becomes the executable's base name, for example "tolvane" for a file named
    // tolvane.exe.
    setWindowTitle(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

void MdiMain::switchOnMenus() {
    // The Company, Utilities and Help menus are the way to the windows the ribbon does not
    // open. Their items keep the state the load gave them, except those that have nothing to
    // start here, and those for the SUPER USER only: the positions window, as on the ribbon,
    // and Restore and Remove null, which rewrite stored data.
    if (!superUser())
        for (const char* name : {"mnuUserProfile", "mnuRestore", "mnuRemoveNull"})
            items_.value(QString::fromLatin1(name))->setEnabled(false);
    // A menu with nothing to choose stays off.
    for (const char* name : {"mnuCompany", "mnuUtilities", "mnuhelp"}) {
        QMenu* m = menus_.value(QString::fromLatin1(name));
        bool any = false;
        for (QAction* a : m->actions()) {
            // An item that cannot start here is switched off even if ShowNoCompanyMenus turned it
            // on; mnuCreateCompany, for instance, has no slot and so no itemForms_ entry.
            if (!startsHere(a)) a->setEnabled(false);
            any = any || a->isEnabled();
        }
        // For a user who is not the SUPER USER, Help ends up off: Remove null was switched off
        // above, and Send Feedback has no window and is not Exit.
        m->menuAction()->setEnabled(any);
    }
}

bool MdiMain::startsHere(const QAction* item) const {
    const auto form = itemForms_.constFind(item->objectName());
    if (form == itemForms_.constEnd()) return false;  // no command of this system
    // An item with a window is offered exactly when formAvailable reports that window.
    if (!form->isEmpty()) return formAvailable(*form);
    // Of the commands without a window only Exit acts here: the program folder holds no
    // calculator file, and there is no maker's address to write to.
    return item->objectName() == QLatin1String("mnuExit");
}

bool MdiMain::superUser() const {
    // The position must equal this text exactly; any other case or spacing does not count.
    return modVoucherModify::CurrentUserPosition == QLatin1String("SUPER USER");
}

bool MdiMain::eventFilter(QObject* watched, QEvent* event) {
    // Only Shortcut events are examined; every other event goes straight to the base class.
    if (event->type() == QEvent::Shortcut &&
        takeMnemonic(watched, *static_cast<QShortcutEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool MdiMain::takeMnemonic(QObject* receiver, const QShortcutEvent& event) {
    // A key that both the menu bar and a button claim reaches one of them as ambiguous, and
    // the button then only takes the focus.
    const bool toMenuBar = receiver == menuBar();
    if (!toMenuBar) {
        const auto* button = qobject_cast<QAbstractButton*>(receiver);
        if (!event.isAmbiguous() || !button || !mdiArea->isAncestorOf(button)) return false;
    }
    // The active window's own button wins and gets a visible press.
    if (QAbstractButton* own = windowButton(event.key())) {
        own->animateClick();
        return true;
    }
    if (!toMenuBar) return false;
    for (const QAction* top : menuBar()->actions())
        if (QKeySequence::mnemonic(top->text()) == event.key()) return !top->isEnabled();
    return false;
}

QAbstractButton* MdiMain::windowButton(const QKeySequence& key) const {
    const QMdiSubWindow* sub = mdiArea->activeSubWindow();
    // There is no button when no sub window is active, or when the main window is not the active
    // top-level window, for example while a dialog has the focus.
    if (!sub || !sub->widget() || !isActiveWindow()) return nullptr;
    QAbstractButton* found = nullptr;
    for (QAbstractButton* b : sub->widget()->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || b->shortcut() != key) continue;
        if (found) return nullptr;  // two buttons share the key: Qt's turn-taking stays
        found = b;
    }
    return found;
}

void MdiMain::CompanyReplaced() {
    Trapped([this] {
        // Rows read before a restore are stale. Windows that hold nothing of the company
        // database, or read it afresh when the user comes back to them, stay; every other one
        // shows replaced data and closes. The settings are read again.
        static const QStringList kStay = {QStringLiteral("frmMilkPurchaseRegister"),
                                          QStringLiteral("frmCRViewer"),
                                          QStringLiteral("frmBackup"),
                                          QStringLiteral("frmRestore"),
                                          QStringLiteral("frmRemoveNull"),
                                          QStringLiteral("frmSelectCompany"),
                                          QStringLiteral("frmCalendar"),
                                          QStringLiteral("frmConversions")};
        // The shared navigation rows are dropped before any window closes.
        modVoucherModify::NavigationSet = Recordset();
        for (QMdiSubWindow* sub : mdiArea->subWindowList())
            if (sub->widget() && !kStay.contains(sub->widget()->objectName())) sub->close();
        // The timer and the summary are stopped, and ReportTime and the journal are cleared,
        // before the options are reread. No summary can then fire on the old settings, and
        // ArmDailySummary re-arms only if the new data allow it.
        Timer1->stop();
        summary_->disarm();
        ReportTime = QDateTime();
        VatJournalSet = Recordset();
        OptionsSet = FindOptions(dbModule::Company());
        ArmDailySummary();
    });
}

void MdiMain::MDIForm_Load() {
    // The menus and ribbon come first, and the database is opened after; the ribbon's buttons
    // depend on the current user's rights, not on the database.
    ShowNoCompanyMenus();
    switchOnMenus();
    modVoucherModify::NormalBackColor = QStringLiteral("15987693");
    modVoucherModify::FocusBackColor = modVoucherModify::ColorFromNumber(16777215);
    BuildRibbon();
    ACPRibbon2->setVisible(true);
    Timer1->stop();
    // If this throws, instance() deletes the window and rethrows.
    dbModule::OpenCompanyDatabase();
    OptionsSet = FindOptions(dbModule::Company());
    ArmDailySummary();
}

void MdiMain::setRequestTimeout(int ms) {
    DailySummary::setRequestTimeout(ms);
}

QDateTime MdiMain::nextSummary() const {
    return summary_->nextDue();
}

void MdiMain::ArmDailySummary() {
    // Nothing is armed unless the options exist with both smsGateway and smsMobile set; the timer
    // then stays stopped.
    if (!OptionsSet || !OptionsSet->smsGateway || !OptionsSet->smsMobile) return;
    VatJournalSet = shellstore::VatJournalRows(dbModule::Company());
    // Without journal rows nothing is armed; only the first row's Date is read.
    if (VatJournalSet.eof()) return;
    const QDateTime at = storedToDateTime(VatJournalSet.value(QStringLiteral("Date")));
    // An unreadable Date leaves the summary unarmed.
    if (!at.isValid()) return;
    ReportTime = at;
    // Only the time of day is used: a stored value at 18:30 on any day arms 18:30 every day.
    summary_->arm(ReportTime.time());
    // UniqueConnection stops repeated arming, after each company replace, from connecting
    // Timer1_Timer twice, which would check due() twice per tick.
    connect(Timer1, &QTimer::timeout, this, &MdiMain::Timer1_Timer, Qt::UniqueConnection);
    Timer1->start();
}

void MdiMain::Timer1_Timer() {
    // Due once a day when the clock passes the time as stored now.
    if (const auto day = summary_->due()) SendDailySummary(*day);
}

void MdiMain::SendDailySummary(const QDate& day) {
    // Errors from sending go to Trapped, so the timer keeps ticking.
    Trapped([&] { summary_->send(day); });
}

void MdiMain::DoWebRequest(const QUrl& url, std::function<void(const QString&)> done) {
    summary_->request(url, std::move(done));
}

bool MdiMain::entryOffered(const QString& entry) const {
    // Left out only when all five rights of the entry are "N".
    for (const char* action : {"View", "Modify", "Delete", "Print", "Add"})
        if (!modVoucherModify::Denies(modVoucherModify::GetUserRight(
                modVoucherModify::CurrentUserPosition, entry, QString::fromLatin1(action))))
            return true;
    return false;
}

void MdiMain::BuildRibbon() {
    ACPRibbon2->setVisible(true);
    ACPRibbon2->setTheme(ACPRibbon::Blue);
    QPalette pal = mdiArea->palette();
    mdiArea->setBackground(QBrush(ACPRibbon2->BackColor(), ACPRibbon2->LoadBackground()));
    mdiArea->setPalette(pal);
    ACPRibbon2->setImageList(RibbonImages());
    ACPRibbon2->setButtonCenter(false);
    // Tab "2" holds category "1" (Weight Slip) and category "2" (Options); each button's cat field
    // chooses between them.
    ACPRibbon2->AddTab(QStringLiteral("2"), QStringLiteral("Tolvane"));
    ACPRibbon2->AddCat(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Weight Slip"), true);
    ACPRibbon2->AddCat(QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("Options"), false);

    struct B { const char* id; const char* cat; const char* caption; int picture; const char* tip;
               const char* form; std::function<bool()> offered; };
    const QList<B> buttons = {
        {"1", "1", "Auto", 22, "Automatic Slip Generate", "frmMilkPurchase",
         [this] { return entryOffered(QStringLiteral("Sales")); }},
        {"2", "1", "Manual", 15, "Enter Manual Entry", "frmManual",
         [this] { return entryOffered(QStringLiteral("Purchase")); }},
        {"3", "1", "Statement", 11, "Daily Statement of Slips", "frmMilkPurchaseRegister", [] { return true; }},
        {"4", "2", "Users", 16, "Create New User", "frmUsers",
         [this] { return entryOffered(QStringLiteral("User")); }},
        {"5", "2", "Info", 41, "Enter Company Info", "frmCompany", [] { return true; }},
        {"6", "2", "Settings", 30, "Tolvane Settings", "frmOptions", [] { return true; }},
        {"7", "2", "Profile", 8, "User Profile", "frmPosition", [this] { return superUser(); }},
    };
    for (const B& b : buttons) {
        // A command whose window this build does not have is not offered.
        if (!formAvailable(QString::fromLatin1(b.form)) || !b.offered()) continue;
        ACPRibbon2->AddButton(QString::fromLatin1(b.id), QString::fromLatin1(b.cat),
                              QString::fromLatin1(b.caption), b.picture, false,
                              QString::fromLatin1(b.tip));
    }
    // Exit is always added, with no availability or rights check.
    ACPRibbon2->AddButton(QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("Exit"), 55);
    ACPRibbon2->Refresh();
}

void MdiMain::ACPRibbon2_ButtonClick(const QString& ID, const QString& Caption) {
    Q_UNUSED(Caption);
    Trapped([&] {
        // Each click makes a new window, unlike showSingle; a name with no factory does nothing.
        auto openNew = [this](const char* form) {
            const auto make = factories_.value(QString::fromLatin1(form));
            if (make) ShowForm(make());
        };
        if (ID == QLatin1String("1")) openNew("frmMilkPurchase");
        else if (ID == QLatin1String("2")) openNew("frmManual");
        else if (ID == QLatin1String("3")) openNew("frmMilkPurchaseRegister");
        else if (ID == QLatin1String("4")) mnuUser_Click();
        else if (ID == QLatin1String("5")) mnuCompanyInfo_Click();
        else if (ID == QLatin1String("6")) mnuOptions_Click();
        else if (ID == QLatin1String("7")) mnuUserProfile_Click();
        else if (ID == QLatin1String("9") && !EndRefused()) ExitProgram();
    });
}

void MdiMain::showSingle(const QString& formName, const std::function<QWidget*()>& make) {
    // operator[] makes an empty QPointer for a new name. The QPointer turns null when its window
    // is destroyed, so a window that was closed and deleted is made anew next time.
    QPointer<QWidget>& slot = singles_[formName];
    if (slot) {
        ActivateForm(slot);
        return;
    }
    // Without a factory the slot stays empty and nothing is shown.
    if (!make) return;
    slot = make();
    // The names in kFixedForms go through ShowFixedForm, keeping their size and offering no
    // maximize.
    if (kFixedForms.contains(formName))
        ShowFixedForm(slot);
    else
        ShowForm(slot);
}

void MdiMain::mnuCompanyInfo_Click() { Trapped([&] { showSingle("frmCompany", factories_.value("frmCompany")); }); }
void MdiMain::mnuOptions_Click() { Trapped([&] { showSingle("frmOptions", factories_.value("frmOptions")); }); }
void MdiMain::mnuUser_Click() { Trapped([&] { showSingle("frmUsers", factories_.value("frmUsers")); }); }
// Traps nothing: the ribbon command that calls it shows the error.
void MdiMain::mnuUserProfile_Click() { showSingle("frmPosition", factories_.value("frmPosition")); }
void MdiMain::mnuBackup_Click() { Trapped([&] { showSingle("frmBackup", factories_.value("frmBackup")); }); }
void MdiMain::mnuRestore_Click() { Trapped([&] { showSingle("frmRestore", factories_.value("frmRestore")); }); }
void MdiMain::mnuRemoveNull_Click() {
    // Other users get nothing, even when the item is reached by its shortcut.
    if (!superUser()) return;
    // The command traps nothing; an error still must not cross the event loop.
    Trapped([&] { showSingle("frmRemoveNull", factories_.value("frmRemoveNull")); });
}
void MdiMain::mnuCalendar_Click() { Trapped([&] { showSingle("frmCalendar", factories_.value("frmCalendar")); }); }
void MdiMain::mnuConversion_Click() {
    Trapped([&] { showSingle("frmConversions", factories_.value("frmConversions")); });
}

void MdiMain::mnuCalculator_Click() {
    Trapped([] {
        const QString path = ProgramPath(QStringLiteral("calc.exe"));
        // A missing file and a failed start both become a RuntimeError that Trapped shows; a
        // missing file never reaches startDetached.
        if (!QFileInfo::exists(path)) throw RuntimeError(53, QStringLiteral("File not found"));
        // Started directly, without a shell.
        if (!QProcess::startDetached(path, {}))
            throw RuntimeError(5, QStringLiteral("Invalid procedure call or argument"));
    });
}

void MdiMain::mnuSendFeedback_Click() {
    Trapped([] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kFeedbackAddress))); });
}

// This goes through close(), so closeEvent's refusal applies as it does for the window's own close
// button. The ribbon's Exit instead checks EndRefused itself and calls ExitProgram.
void MdiMain::mnuExit_Click() { Trapped([this] { close(); }); }

bool MdiMain::EndRefused() {
    // A backup or restore cut off would leave its files half written.
    if (!CoderJob::anyRunning()) return false;
    MsgBox(QStringLiteral("A backup or restore is not finished yet. Wait until it is done, then "
                          "exit the program."),
           Buttons::Ok, Icon::Exclamation);
    return true;
}

void MdiMain::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open. Otherwise the base class accepts it, and
    // WA_DeleteOnClose deletes the window, which clears theMain.
    if (EndRefused()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

}  // namespace tolvane
