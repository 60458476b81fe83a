/*
 * The window for writing a backup of the company database into a chosen folder. The file name
 * comes from the company's id and name, and an existing file there is replaced only after the user
 * agrees. The work then runs off the window thread with a fresh coder. A shared step value, set by
 * WriteBackup, tells the completion handler how far the backup got, so it can choose between the
 * plain error box and the coder's report. After a backup that succeeds, or that failed while
 * coding, the window closes itself.
 */
#include "datacare/frmbackup.h"

#include "core/errorbox.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "core/prompts.h"
#include "core/widgets.h"
#include "datacare/clshuffman.h"
#include "datacare/companyfile.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

namespace tolvane {

namespace {
constexpr int kCallingFormId = 22;
}

frmBackup::frmBackup(QWidget* parent)
    : CoderForm("frmBackup", QStringLiteral("Backup"), kCallingFormId, parent) {
    Label2 = named(new QLabel(QStringLiteral("Select Path and Click on Create Backup."), this),
                   "Label2");
    Label2->setStyleSheet(QStringLiteral("color: red;"));
    txtPath = named(new QLineEdit(this), "txtPath");
    txtPath->setReadOnly(true);
    // The read-only path box takes the company box's font and palette, so both read-only fields
    // look alike.
    txtPath->setFont(txtCompany->font());
    txtPath->setPalette(txtCompany->palette());
    txtPath->setMinimumWidth(380);
    cmdBrowse = makeButton(this, "cmdBrowse", QStringLiteral("..."), nullptr, true);
    cmdBrowse->setToolTip(QStringLiteral("Please select a folder"));
    cmdCreateBackup =
        makeButton(this, "cmdCreateBackup", QStringLiteral("Create Backup"), "document-save", true);
    Command1 = makeButton(this, "Command1", QStringLiteral("E&xit"), "application-exit", true);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(Label2, 0, 0, 1, 3);
    placeCompanyRows(grid, 1, QStringLiteral("Select Company To Backup"), 0, 2, 3);
    auto* pathHeading =
        named(new QLabel(QStringLiteral("Select Path Where to Store Backup"), this), "Label1_1");
    pathHeading->setAlignment(Qt::AlignCenter);
    // Label1_0 must already exist at this point, because findChild's result is used without a
    // check.
    pathHeading->setFont(findChild<QLabel*>(QStringLiteral("Label1_0"))->font());
    grid->setRowMinimumHeight(4, 8);
    grid->addWidget(pathHeading, 5, 0, 1, 3);
    grid->addWidget(txtPath, 6, 0, 1, 2);
    grid->addWidget(cmdBrowse, 6, 2, Qt::AlignLeft);
    grid->addWidget(ProgressBar1, 7, 0, 1, 3);

    arrange(grid, "document-save", cmdCreateBackup, Command1);

    setTabOrder(cmdSelectCompany, txtPath);
    setTabOrder(txtPath, cmdBrowse);
    setTabOrder(cmdBrowse, cmdCreateBackup);
    setTabOrder(cmdCreateBackup, Command1);
    setCommands({cmdSelectCompany, cmdBrowse, cmdCreateBackup, Command1});

    connect(cmdBrowse, &QPushButton::clicked, this, &frmBackup::cmdBrowse_Click);
    connect(cmdCreateBackup, &QPushButton::clicked, this, &frmBackup::cmdCreateBackup_Click);
    connect(Command1, &QPushButton::clicked, this, &frmBackup::Command1_Click);
    // The label and the progress bar stay hidden until a backup starts.
    Form_Load();
}

void frmBackup::Form_Load() {
    Label3->hide();
    ProgressBar1->hide();
}

void frmBackup::cmdBrowse_Click() {
    Trapped([this] {
        int flags = 0;
        txtPath->setText(BrowseForFolder(QStringLiteral("Please select a folder"), flags));
    });
}

void frmBackup::cmdCreateBackup_Click() {
    Trapped([this] {
        if (txtPath->text().isEmpty()) {
            MsgBox(QStringLiteral("Select Backup File Path and then Click Create Backup Button..."),
                   Buttons::Ok, Icon::Information, QStringLiteral("Select Backup Path ..."));
            return;
        }
        // Unsafe characters become "_" and a long company name is cut, so the target always lies
        // directly in the chosen folder.
        const QString target =
            BackupFileName(txtPath->text(), txtCompanyID->text(), txtCompanyName->text());
        // A folder such as a pen drive keeps one backup per company: never replaced unasked.
        if (QFileInfo::exists(target)) {
            // The box waits for an answer while events keep running, so the window may be closed
            // meanwhile. self is checked before anything else touches this.
            const QPointer<frmBackup> self(this);
            const Answer replace = MsgBox(
                QStringLiteral("The folder already holds the backup\r%1\rwritten on %2.\r\r"
                               "Replace it with a backup of the company database as it is now?")
                    .arg(QDir::toNativeSeparators(target),
                         QFileInfo(target).lastModified().toString(
                             QStringLiteral("dd-MM-yyyy hh:mm"))),
                Buttons::YesNo, Icon::Question, windowTitle(), Answer::No);
            if (!self || replace != Answer::Yes) return;
        }
        Label3->show();
        ProgressBar1->show();
        // The worker writes step and the completion handler reads it. Sharing it keeps it alive
        // for both lambdas.
        auto step = std::make_shared<BackupStep>(BackupStep::Snapshot);
        // A backup is written only for the account that logged in, as stored at the snapshot.
        startWork(
            [target, step](clsHuffman& coder) {
                // The check runs inside the snapshot's read transaction, so it sees exactly the
                // stored data. If it throws, the backup ends with nothing written.
                WriteBackup(coder, target, *step,
                            [](Database& db) { modVoucherModify::CheckLoggedInAccount(db); });
            },
            [this, step, target] { BackupDone(*step, target); });
    });
}

void frmBackup::BackupDone(BackupStep step, const QString& target) {
    const QPointer<frmBackup> self(this);
    if (const auto& error = Huffman->error()) {
        // No snapshot, nothing to code: the box of a trapped handler, and the window stays as
        // it was before the backup began.
        if (step == BackupStep::Snapshot) {
            Label3->hide();
            ProgressBar1->hide();
            ShowErrorBox(*error);
            return;
        }
        // A failure while coding gets the coder's own report, and then the window closes like
        // after a success.
        clsHuffman::ReportEncodeError(*error);
    } else {
        MsgBox(QStringLiteral("The backup was written to\r%1").arg(QDir::toNativeSeparators(target)),
               Buttons::Ok, Icon::Information, windowTitle());
    }
    // The boxes above wait with events running, so the window may be gone by now.
    if (!self) return;
    ProgressBar1->setValue(0);
    CloseForm(this);
}

void frmBackup::Command1_Click() {
    CloseForm(this);
}

}  // namespace tolvane
