/*
 * Runs a restore as a chain of steps. File1_Click picks a .bk file. cmdRestore_Click checks the
 * user's position, the company, the path and whether the database can be written, then startWork
 * decodes and checks the backup on the coder. BackupChecked asks the user and starts a second run
 * that writes the decoded copy into the database. Restored reopens the database, announces the
 * replacement and closes the window. After a failed check, a refusal, or the write, the decoded
 * copy at RestoreTempPath is removed.
 */
#include "datacare/frmrestore.h"

#include "core/clock.h"
#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "core/prompts.h"
#include "core/widgets.h"
#include "datacare/companyfile.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace tolvane {

namespace {
constexpr int kCallingFormId = 26;
const QString kTitle = QStringLiteral("Restore");
}  // namespace

frmRestore::frmRestore(QWidget* parent) : CoderForm("frmRestore", kTitle, kCallingFormId, parent) {
    auto* instruction = named(
        new QLabel(QStringLiteral("Select Backed Up File and Click on  Restore Button"), this),
        "Label1_2");
    File1 = makeButton(this, "File1", QStringLiteral("Choose Backed Up &File ..."), "document-open",
                       true);
    auto* fileHeading =
        named(new QLabel(QStringLiteral("Selected Back Up File Path"), this), "Label1_0");
    Label1_1 = named(new QLabel(this), "Label1_1");
    Label1_1->setAutoFillBackground(true);
    QPalette white = Label1_1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Label1_1->setPalette(white);
    Label1_1->setFrameShape(QFrame::StyledPanel);
    // A long path is cut at the edge rather than widen the window; the tip shows it whole.
    Label1_1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The Ignored policy would let the label shrink to nothing, so this floor keeps the path
    // readable.
    Label1_1->setMinimumWidth(420);
    // This is one line of text plus room for the panel's frame.
    Label1_1->setMinimumHeight(Label1_1->fontMetrics().height() + 10);
    Label1_1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmdRestore =
        makeButton(this, "cmdRestore", QStringLiteral("Restore It"), "document-revert", true);
    cmdExit = makeButton(this, "cmdExit", QStringLiteral("E&xit"), "application-exit", true);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    placeCompanyRows(grid, 0, QStringLiteral("Select Company To Restore"), 5, 4, 3);
    grid->setRowMinimumHeight(3, 8);
    grid->addWidget(instruction, 4, 0, 1, 3);
    grid->addWidget(File1, 5, 0, 1, 3, Qt::AlignLeft);
    grid->addWidget(fileHeading, 6, 0, 1, 3);
    grid->addWidget(Label1_1, 7, 0, 1, 3);
    grid->addWidget(ProgressBar1, 8, 0, 1, 3);

    arrange(grid, "document-revert", cmdRestore, cmdExit);

    setTabOrder(File1, cmdSelectCompany);
    setTabOrder(cmdSelectCompany, cmdRestore);
    setTabOrder(cmdRestore, cmdExit);
    // The window's focus goes to File1, the first stop of the tab order.
    setFocusProxy(File1);
    setCommands({File1, cmdSelectCompany, cmdRestore, cmdExit});

    connect(File1, &QPushButton::clicked, this, &frmRestore::File1_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmRestore::cmdRestore_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmRestore::cmdExit_Click);
    // This runs last, once every widget exists. Label3 and ProgressBar1 stay hidden until a
    // restore starts.
    Form_Load();
}

void frmRestore::Form_Load() {
    Label3->hide();
    ProgressBar1->hide();
}

void frmRestore::File1_Click() {
    Trapped([this] {
        FileRequest request;
        request.kind = FileRequest::OpenFile;
        request.title = kTitle;
        request.directory = BackupFolder();
        request.filter = QStringLiteral("Backup files (*.bk)");
        // Dead copies of backups cut off by the program's end are not offered, and go.
        RemoveUnfinishedBackups(request.directory);
        const QString chosen = ChooseFile(request);
        // A cancelled dialog returns an empty name and keeps the earlier choice in Label1_1.
        if (chosen.isEmpty()) return;
        // The chosen file may lie outside BackupFolder, so that folder's leftovers are cleared
        // too.
        RemoveUnfinishedBackups(QFileInfo(chosen).absolutePath());
        // Label1_1 is the only store of the choice: cmdRestore_Click reads the path back from its
        // text.
        Label1_1->setText(QDir::toNativeSeparators(chosen));
        Label1_1->setToolTip(Label1_1->text());
    });
}

void frmRestore::cmdRestore_Click() {
    Trapped([this] {
        // A restore replaces every user and right along with the slips.
        if (modVoucherModify::CurrentUserPosition != QLatin1String("SUPER USER")) {
            MsgBox(QStringLiteral("Only a user whose position is SUPER USER may restore the "
                                  "company database."),
                   Buttons::Ok, Icon::Exclamation, kTitle);
            return;
        }
        if (txtCompany->text().isEmpty()) {
            MsgBox(QStringLiteral("Select Company to restore"));
            return;
        }
        // An empty label means File1 was never used, or every pick was cancelled.
        if (Label1_1->text().isEmpty()) {
            MsgBox(QStringLiteral("Select Backup File Path and then Click Restore Button..."),
                   Buttons::Ok, Icon::Information, QStringLiteral("Select Path ..."));
            return;
        }
        // Said before the backup is read and the restore asked, not after Yes.
        if (const QString unwritable = CompanyDatabaseUnwritable(); !unwritable.isEmpty()) {
            MsgBox(unwritable, Buttons::Ok, Icon::Exclamation, kTitle);
            return;
        }
        // These are shown only once every check has passed, so each early return leaves them
        // hidden.
        ProgressBar1->show();
        Label3->show();
        // The path is captured by value, so BackupChecked gets the same file that was decoded,
        // whatever the label shows later.
        const QString backupFile = QDir::fromNativeSeparators(Label1_1->text());
        // The first lambda runs with the coder. The second runs afterwards, and reads
        // Huffman->error() to learn how the first ended.
        startWork([backupFile](clsHuffman& coder) { DecodeAndCheckBackup(coder, backupFile); },
                  [this, backupFile] { BackupChecked(backupFile); });
    });
}

void frmRestore::BackupChecked(const QString& backupFile) {
    // Whatever decoding wrote to RestoreTempPath is removed before the report, so a failed check
    // leaves no decoded copy behind.
    if (const auto& error = Huffman->error()) {
        RemoveDatabaseFile(RestoreTempPath());
        ReportNotRestored(*error);
        return;
    }
    // The name for the kept data is fixed now, so the question shows the same path that the
    // restore then writes to.
    const QString keepPath = ReplacedCopyPath(clock().now());
    // MsgBox waits for an answer, and the window may be closed and deleted meanwhile. The QPointer
    // then turns null, and nothing more of the window is touched.
    const QPointer<frmRestore> self(this);
    const bool confirmed = ConfirmRestore(backupFile, keepPath);
    if (!self) return;
    if (!confirmed) {
        RemoveDatabaseFile(RestoreTempPath());
        EndRun();
        return;
    }
    // Only while the account that may restore is stored as it logged in, checked once the
    // restore holds the database, so that no other desk moves it between the check and the write.
    startWork(
        [decoded = RestoreTempPath(), keepPath](clsHuffman& coder) {
            RestoreCompanyDatabase(decoded, keepPath, coder, DatabasePassword(), [](Database& db) {
                modVoucherModify::CheckLoggedInAccount(db);
            });
        },
        [this] { Restored(); });
}

void frmRestore::Restored() {
    // The decoded copy has served its purpose whatever the outcome, so it goes before the error is
    // looked at.
    RemoveDatabaseFile(RestoreTempPath());
    if (const auto& error = Huffman->error()) {
        // Only the AccountChanged error skips the "cannot be restored" message and is shown in the
        // error box instead.
        if (error->number() != err::AccountChanged) {
            ReportNotRestored(*error);
            return;
        }
        const QPointer<frmRestore> self(this);
        ShowErrorBox(*error, ErrorBoxForm::First);
        // The guard again covers a window closed while the box was open.
        if (self) EndRun();
        return;
    }
    // A fresh connection: nothing read from the replaced data stays cached. The restore is
    // this program's own: no write of it tells of a restore made elsewhere.
    dbModule::OpenCompanyDatabase();
    // CompanyDb can be null after the reopen; adoptRestoredData is then skipped, but the
    // replacement is still announced.
    if (dbModule::CompanyDb) dbModule::CompanyDb->adoptRestoredData();
    // Other windows learn of the replacement from this signal; the question told the user that
    // windows showing the data close.
    emit dbModule::Events().replaced();
    ProgressBar1->setValue(0);
    CloseForm(this);
}

bool frmRestore::ConfirmRestore(const QString& backupFile, const QString& keepPath) {
    // The backup file's own modification time stands for when it was written, as day-month-year
    // and 24-hour time.
    const QString written =
        QFileInfo(backupFile).lastModified().toString(QStringLiteral("dd-MM-yyyy hh:mm"));
    const QString question =
        QStringLiteral(
            "Restore the company database from the backup\r%1\rwritten on %2?\r\r"
            "Everything now in the database is replaced by the backup, and the open "
            "windows that show its data close. The present data is kept in\r%3")
            .arg(QDir::toNativeSeparators(backupFile), written, QDir::toNativeSeparators(keepPath));
    // No is passed as the default answer, and only an explicit Yes returns true.
    return MsgBox(question, Buttons::YesNo, Icon::Question, kTitle, Answer::No) == Answer::Yes;
}

void frmRestore::ReportNotRestored(const RuntimeError& error) {
    const QPointer<frmRestore> self(this);
    MsgBox(QStringLiteral("The backup cannot be restored.\r%1\r\rThe company database is "
                          "unchanged.")
               .arg(error.description()),
           Buttons::Ok, Icon::Exclamation, kTitle);
    // EndRun runs only if the window outlived the message box.
    if (self) EndRun();
}

// Undoes what cmdRestore_Click showed. It is used on each ending where the window stays open; a
// successful restore closes the window instead.
void frmRestore::EndRun() {
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    Label3->hide();
}

void frmRestore::cmdExit_Click() {
    CloseForm(this);
}

}  // namespace tolvane
