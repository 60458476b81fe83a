/*
 * The login window, of which ShowLogin keeps at most one. Form_Load places it and starts the day's
 * automatic backup on a CoderJob off the window thread. Only when that work finishes do
 * AutoBackupDone and EndLoad report problems, fill the user list, show the window and run the
 * callbacks waiting for the load. The window switches between two stacked panels, the user list
 * and the password panel, through Next and Back. A successful login records the user and shows the
 * main window before this one closes; a failed load shows the error and ends the program.
 */
#include "shell/frmlogin.h"

#include "core/clock.h"
#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/listhelpers.h"
#include "core/modvouchermodify.h"
#include "core/options.h"
#include "core/passwordhash.h"
#include "core/programstart.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "core/widgets.h"
#include "datacare/coderjob.h"
#include "datacare/companyfile.h"
#include "shell/autobackup.h"
#include "shell/mdimain.h"
#include "shell/shellstore.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tolvane {

namespace {
// A QPointer, so it turns null once the window deletes itself on close, and ShowLogin then makes a
// new one.
QPointer<frmLogin> theLogin;

// The program name in white over a blue gradient running left to right, drawn once and reused by
// both panels.
QPixmap banner(int w, int h) {
    QPixmap pm(w, h);
    QPainter p(&pm);
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, QColor(28, 74, 140));
    g.setColorAt(1, QColor(60, 120, 190));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 18, QFont::Bold));
    p.drawText(QRect(16, 0, w - 16, h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tolvane"));
    return pm;
}

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = makeButton(parent, name, caption);
    b->setMinimumWidth(90);
    return b;
}
}  // namespace

frmLogin* frmLogin::instance() { return theLogin; }

frmLogin::~frmLogin() {}

frmLogin::frmLogin() {
    setObjectName(QStringLiteral("frmLogin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Please Log-in"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    bgHWND = new QFrame(this);
    bgHWND->setObjectName(QStringLiteral("bgHWND"));
    bgHWND->setFixedHeight(56);
    auto* bannerLayout = new QVBoxLayout(bgHWND);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    imgL1Bg = new QLabel(bgHWND);
    imgL1Bg->setObjectName(QStringLiteral("imgL1Bg"));
    imgL1Bg->setPixmap(banner(380, 56));
    bannerLayout->addWidget(imgL1Bg);
    outer->addWidget(bgHWND);

    auto* panels = new QWidget(this);
    auto* stack = new QStackedLayout(panels);
    outer->addWidget(panels, 1);

    bgUserList = new QFrame(panels);
    bgUserList->setObjectName(QStringLiteral("bgUserList"));
    auto* ul = new QGridLayout(bgUserList);
    ul->setContentsMargins(14, 8, 14, 0);
    ul->addWidget(new QLabel(QStringLiteral("Select User"), bgUserList), 0, 0, 1, 3);
    listUser = new QListWidget(bgUserList);
    listUser->setObjectName(QStringLiteral("listUser"));
    listUser->setIconSize(QSize(24, 24));
    // The filter makes Enter on the list act as Next, as in eventFilter.
    listUser->installEventFilter(this);
    ul->addWidget(listUser, 1, 0, 1, 3);
    cmdNext = button("cmdNext", QStringLiteral("Next>>"), bgUserList);
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"), bgUserList);
    ul->setColumnStretch(0, 1);
    ul->addWidget(cmdNext, 2, 1);
    ul->addWidget(cmdCancel, 2, 2);

    bgUP = new QFrame(panels);
    bgUP->setObjectName(QStringLiteral("bgUP"));
    auto* up = new QVBoxLayout(bgUP);
    up->setContentsMargins(14, 8, 14, 0);
    imgL2BG = new QLabel(bgUP);
    imgL2BG->setObjectName(QStringLiteral("imgL2BG"));
    // It is hidden, yet Form_Load still gives it the banner's pixmap.
    imgL2BG->hide();  // shares the banner above
    up->addWidget(new QLabel(QStringLiteral("Enter Password.."), bgUP));
    auto* form = new QFormLayout;
    txtUserName = new QLineEdit(bgUP);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(bgUP);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("User Name"), txtUserName);
    form->addRow(QStringLiteral("Password"), txtPassword);
    up->addLayout(form);
    chkRemeberUserName = new QCheckBox(QStringLiteral("Remember My Name"), bgUP);
    chkRemeberUserName->setObjectName(QStringLiteral("chkRemeberUserName"));
    up->addWidget(chkRemeberUserName);
    up->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    cmdBack = button("cmdBack", QStringLiteral("<<Back"), bgUP);
    cmdLogin = button("cmdLogin", QStringLiteral("Login "), bgUP);
    row->addWidget(cmdBack);
    row->addWidget(cmdLogin);
    up->addLayout(row);

    // The user list is added first, so it is the panel shown on opening.
    stack->addWidget(bgUserList);
    stack->addWidget(bgUP);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    // The bar stays hidden until the coder first reports progress.
    ProgressBar1->setVisible(false);
    outer->addWidget(ProgressBar1);

    connect(cmdNext, &QPushButton::clicked, this, &frmLogin::cmdNext_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmLogin::cmdBack_Click);
    connect(cmdLogin, &QPushButton::clicked, this, &frmLogin::cmdLogin_Click);
    connect(listUser, &QListWidget::itemDoubleClicked, this, [this] { cmdNext_Click(); });
    // Enter in the password box logs in, as the default button of the panel would.
    connect(txtPassword, &QLineEdit::returnPressed, this, &frmLogin::cmdLogin_Click);

    // The window keeps the size it loads with.
    setFixedSize(380, 330);
}

// While a load runs, each caller's callback is chained after the earlier ones and all of them run
// once, in order, from EndLoad. After the load the window is just shown again and the callback
// runs at once.
frmLogin* frmLogin::ShowLogin(QWidget* splash, std::function<void()> loaded) {
    if (theLogin) {
        if (theLogin->loading_) {
            auto earlier = std::move(theLogin->loaded_);
            theLogin->loaded_ = [earlier = std::move(earlier), loaded = std::move(loaded)] {
                if (earlier) earlier();
                if (loaded) loaded();
            };
        } else {
            theLogin->show();
            if (loaded) loaded();
        }
        return theLogin;
    }
    auto* login = new frmLogin;
    // The window is recorded before the load starts, so a call made during the load joins it
    // instead of starting a second one.
    theLogin = login;
    login->loading_ = true;
    login->loaded_ = std::move(loaded);
    login->Form_Load(splash);
    return login;
}

void frmLogin::Form_Load(QWidget* splash) {
    imgL2BG->setPixmap(imgL1Bg->pixmap());
    // Level the banner's top edge with the splash's top edge, or centre when the splash is at
    // the very top of the screen.
    if (!splash || splash->frameGeometry().top() < 1) {
        modFunction::CenterForm(this);
    } else {
        const QPoint bannerTop = bgHWND->mapTo(this, QPoint(0, 0));
        // This is the title bar height plus the banner's offset in the window. Example: a 30-pixel
        // title bar and a banner at y 0 give 30; with a splash top of 200 the frame moves to 170,
        // which puts the banner's top at 200. Horizontally, a splash at left 300 and 500 wide
        // centres a 380-wide frame at 360.
        const int windowTopToBanner = (geometry().top() - frameGeometry().top()) + bannerTop.y();
        const QRect s = splash->frameGeometry();
        move(s.left() + (s.width() - frameGeometry().width()) / 2, s.top() - windowTopToBanner);
    }
    // The job's progress drives the progress bar through Huffman_Progress.
    Huffman = new CoderJob(this);
    connect(Huffman, &CoderJob::Progress, this, &frmLogin::Huffman_Progress);
    TakeAutoBackup();  // the user list follows when it is over
}

// What the load's work off the window thread leaves for the window thread.
struct frmLogin::LoadWork {
    // Filled on the worker thread and read on the window thread only after the job has finished.
    bool fileReadOnly = false;
    bool folderReadOnly = false;
    AutoBackupResult backup;
};

// The date is read once on the window thread. The shared work record outlives both the worker
// lambda and the finished handler. A single-shot connection calls AutoBackupDone only once.
void frmLogin::TakeAutoBackup() {
    const QDate day = clock().now().date();
    auto work = std::make_shared<LoadWork>();
    connect(
        Huffman, &CoderJob::finished, this, [this, work] { AutoBackupDone(*work); },
        Qt::SingleShotConnection);
    Huffman->start([day, work](clsHuffman& coder) {
        const QString path = ProgramPath(QString::fromLatin1(kCompanyDbFile));
        RemoveRestoreLeftovers();
        // Checked for reading only first: a file found unusable is left exactly as it is, with
        // nothing beside it. Its error ends the start-up.
        Database::openReadOnly(path, DatabasePassword());
        // A read-only file or folder is recorded rather than treated as an error, and the backup
        // is still attempted.
        work->fileReadOnly = !Database::writableFile(path);
        work->folderReadOnly = !Database::writableFolder(path);
        // The copy is taken under the engine's lock, so another program's save is wholly in
        // it or not at all.
        const auto db = Database::open(path, DatabasePassword());
        // Backup failures come back in the result instead of being thrown, so they are reported
        // but do not end the start-up.
        work->backup = tolvane::TakeAutoBackup(*db, coder, day);
    });
}

void frmLogin::AutoBackupDone(const LoadWork& work) {
    // A job error ends the load before anything else. Otherwise the read-only notice, which
    // already mentions a failed backup, replaces the usual backup report.
    if (Huffman->error()) {
        EndLoad(Huffman->error());
        return;
    }
    if (work.fileReadOnly || work.folderReadOnly)
        ReportReadOnly(work);
    else
        ReportAutoBackup(work.backup);
    try {
        FillUserList();
    } catch (const std::exception& e) {
        EndLoad(AsRuntimeError(e));
        return;
    }
    EndLoad(std::nullopt);
}

// One notice: nothing can be saved, what to make writable, and (as the backup folder may be
// read-only too) whether the day's backup failed.
void frmLogin::ReportReadOnly(const LoadWork& work) {
    const QString path = ProgramPath(QString::fromLatin1(kCompanyDbFile));
    const QString folder = QStringLiteral("its folder ") + QFileInfo(path).absolutePath();
    // File only gives "it", folder only gives "its folder <path>", and both give "it and to its
    // folder <path>".
    const QString what = !work.folderReadOnly ? QStringLiteral("it")
                         : work.fileReadOnly  ? QStringLiteral("it and to ") + folder
                                              : folder;
    QString text = QStringLiteral("The company database %1 is read-only: no slip or setting can "
                                  "be saved. Ask your administrator to allow writing to %2, then "
                                  "start the program again.")
                       .arg(path, what);
    // When both steps failed, only the file error is named.
    const auto& failed = work.backup.fileError ? work.backup.fileError : work.backup.coderError;
    if (failed)
        text += QStringLiteral("\r\rThe day's backup was not taken: %1").arg(failed->description());
    MsgBox(text, Buttons::Ok, Icon::Exclamation);
}

void frmLogin::EndLoad(const std::optional<RuntimeError>& failure) {
    loading_ = false;
    // The callbacks are moved out first, so they run exactly once even if they call ShowLogin
    // again.
    const std::function<void()> loaded = std::move(loaded_);
    if (failure) {
        // Without a usable company database there is nothing to log in to.
        ShowErrorBox(RuntimeError(
            failure->number(),
            failure->description() + QStringLiteral(" The program cannot start without its "
                                                    "company database."),
            failure->source()));
        // Cleared at once, so instance() and ShowLogin stop finding this window while it waits to
        // be deleted.
        theLogin = nullptr;
        deleteLater();
        MdiMain::ExitProgram(kStartFailed);
    } else {
        show();
    }
    if (loaded) loaded();
}

void frmLogin::FillUserList() {
    // The company database is opened here, on the window thread, after the backup's own connection
    // has been released.
    dbModule::OpenCompanyDatabase();
    listUser->clear();
    const Recordset rs = shellstore::Users(dbModule::Company());
    // With no users the list stays empty, yet EndLoad still shows the window.
    if (rs.recordCount() == 0) {
        MsgBox(QStringLiteral("No user existed"));
        return;
    }
    const QIcon admin = ThemeIcon(QStringLiteral("user-properties"));
    const QIcon user = ThemeIcon(QStringLiteral("im-user"));
    Recordset cur = rs;
    for (cur.moveFirst(); !cur.eof(); cur.moveNext()) {
        const bool isAdmin = cur.value(QStringLiteral("UserPosition")).toString() == QLatin1String("SUPER USER");
        auto* item = new QListWidgetItem(isAdmin ? admin : user,
                                         cur.value(QStringLiteral("UserName")).toString(), listUser);
        // Each row carries "admin" for a SUPER USER position and "user" for any other.
        item->setData(Qt::UserRole, isAdmin ? QStringLiteral("admin") : QStringLiteral("user"));
    }
    // The first row is preselected, so Next or Enter works without a click.
    listUser->setCurrentRow(0);
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
    // Enter is acted on when the key is released; the event is passed on unchanged either way.
    if (watched == listUser && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) cmdNext_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void frmLogin::cmdNext_Click() {
    QListWidgetItem* item = listUser->currentItem();
    if (!item) return;  // nothing chosen: stay on the list
    // The chosen name is copied into the editable name box, and that box is what cmdLogin_Click
    // checks.
    txtUserName->setText(item->text());
    ShowPasswordPanel();
}

void frmLogin::ShowPasswordPanel() {
    bgUserList->setVisible(false);
    // The stacked layout belongs to the widget holding both panels, so switching it shows the
    // password panel.
    static_cast<QStackedLayout*>(bgUP->parentWidget()->layout())->setCurrentWidget(bgUP);
    txtPassword->setFocus();
}

void frmLogin::ShowUserList() {
    bgUP->setVisible(false);
    static_cast<QStackedLayout*>(bgUserList->parentWidget()->layout())->setCurrentWidget(bgUserList);
    listUser->setFocus();
}

void frmLogin::cmdBack_Click() { ShowUserList(); }

void frmLogin::cmdCancel_Click() { MdiMain::ExitProgram(); }

void frmLogin::cmdLogin_Click() {
    const QString name = txtUserName->text();
    const QString password = txtPassword->text();
    // Empty fields are rejected before the database is read.
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("Invalid User Name"));
        return;
    }
    if (password.isEmpty()) {
        MsgBox(QStringLiteral("Invalid Password"));
        return;
    }
    bool ok = Trapped([&] {
        // The name is looked up as the users window tells names apart; the password is checked
        // against its hash.
        const auto user = shellstore::UserNamed(dbModule::Company(), name);
        // An unknown name and a wrong password give the same message, so the answer does not
        // reveal which one was wrong.
        if (!user || !VerifyPassword(user->text(QStringLiteral("Password")), password)) {
            MsgBox(QStringLiteral("Access Denied!"), Buttons::Ok, Icon::Exclamation);
            return;
        }
        const QString position = user->text(QStringLiteral("UserPosition"));
        if (position.isEmpty()) {
            // Without a position every right would be granted.
            MsgBox(QStringLiteral("No position is set for this user. Ask the administrator to give the user a position."),
                   Buttons::Ok, Icon::Exclamation);
            return;
        }
        // The user is recorded before the main window is shown.
        modVoucherModify::LogIn(*user);
        const auto company = FirstCompanyRow(dbModule::Company());
        // When there is no company row, the title gets an empty name and city.
        const QString companyName = company ? company->text(QStringLiteral("CompanyName")) : QString();
        const QString city = company ? company->text(QStringLiteral("City")) : QString();
        MdiMain* main = MdiMain::instance();
        main->setWindowTitle(main->windowTitle() + QStringLiteral(" [Company Name: ") + companyName +
                             QStringLiteral(", ") + city + QStringLiteral("]  "));
        // Shown before the login closes, so the program never has no window.
        main->showMaximized();
        close();
    });
    // No main window, but a user position already set, means the failure came after LogIn, while
    // the main window was loading.
    if (!ok && !MdiMain::exists() && !modVoucherModify::CurrentUserPosition.isEmpty()) {
        // The main window could not load: end in order after the error box.
        MdiMain::ExitProgram(kStartFailed);
    }
}

// The title is set again on every report; at 100 the bar hides and the title goes back to the
// login prompt.
void frmLogin::Huffman_Progress(int procent) {
    setWindowTitle(QStringLiteral("Taking Auto Backup"));
    ProgressBar1->setVisible(true);
    ProgressBar1->setValue(procent);
    if (ProgressBar1->value() == 100) {
        setWindowTitle(QStringLiteral("Auto Backup Completed Successfully"));
        ProgressBar1->setVisible(false);
        setWindowTitle(QStringLiteral("Please Log-in"));
    }
}

}  // namespace tolvane
