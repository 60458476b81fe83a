/*
 * Builds the shared parts of the backup and restore windows: three read-only company boxes filled
 * by the company chooser, a status text and progress bar, and a CoderJob whose progress and end
 * drive them. startWork hands work to the job, turns off the commands registered with setCommands
 * and keeps a callback; workFinished turns them back on and runs that callback once, trapped. The
 * chooser is opened once and reused while it lives. A close is refused while the job runs.
 */
#include "datacare/coderform.h"

#include "core/errorbox.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "core/widgets.h"
#include "datacare/frmselectcompany.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

CoderForm::CoderForm(const char* name, const QString& caption, int callingFormId, QWidget* parent)
    : QWidget(parent), callingFormId_(callingFormId) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);

    // Each box is parented to the window, named for lookup, and styled alike.
    auto companyBox = [this](const char* boxName) {
        auto* box = named(new QLineEdit(this), boxName);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);  // only the chooser fills it
        QFont f = box->font();
        f.setBold(true);
        box->setFont(f);
        QPalette p = box->palette();
        p.setColor(QPalette::Text, Qt::blue);
        box->setPalette(p);
        return box;
    };
    txtCompanyName = companyBox("txtCompanyName");
    txtCompany = companyBox("txtCompany");
    txtCompanyID = companyBox("txtCompanyID");
    // Still holds the chosen company's identifier through FillCompany; it is only never shown.
    txtCompanyID->hide();
    cmdSelectCompany = makeButton(this, "cmdSelectCompany", QStringLiteral("&Select Company"),
                                  "view-list-details", true);

    Label3 = named(new QLabel(this), "Label3");
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    // Their place is kept while hidden, so the window does not jump when a run starts.
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(ProgressBar1)}) {
        QSizePolicy keep = w->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
    }

    // The job's finished signal is what re-enables the commands, so it must stay connected to
    // workFinished.
    Huffman = new CoderJob(this);
    connect(Huffman, &CoderJob::Progress, this, &CoderForm::Huffman_Progress);
    connect(Huffman, &CoderJob::finished, this, &CoderForm::workFinished);
    connect(cmdSelectCompany, &QPushButton::clicked, this, &CoderForm::cmdSelectCompany_Click);
}

CoderForm::~CoderForm() {
    // chooser_ is a QPointer, so it is null once the chooser is gone and only a live one is
    // closed.
    if (chooser_) CloseForm(chooser_);
}

bool CoderForm::isWorking() const {
    return Huffman->isRunning();
}

void CoderForm::placeCompanyRows(QGridLayout* grid, int row, const QString& heading,
                                 int headingIndex, int nameIndex, int pathIndex) {
    auto label = [this](int index, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("Label1_%1").arg(index));
        return l;
    };
    QLabel* title = label(headingIndex, heading);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    grid->addWidget(title, row, 0, 1, 3);
    grid->addWidget(label(nameIndex, QStringLiteral("Company Name")), row + 1, 0);
    grid->addWidget(txtCompanyName, row + 1, 1, 1, 2);
    grid->addWidget(label(pathIndex, QStringLiteral("Current Path")), row + 2, 0);
    grid->addWidget(txtCompany, row + 2, 1);
    grid->addWidget(cmdSelectCompany, row + 2, 2);
}

void CoderForm::arrange(QGridLayout* grid, const char* icon, QPushButton* run, QPushButton* exit) {
    auto* picture = named(new QLabel(this), "Image2");
    picture->setPixmap(ThemeIcon(QString::fromLatin1(icon)).pixmap(64, 64));
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture->setMargin(8);
    auto* commands = new QHBoxLayout;
    commands->addWidget(Label3, 1);
    commands->addWidget(run);
    commands->addWidget(exit);
    auto* column = new QVBoxLayout;
    column->addLayout(grid);
    column->addStretch();
    column->addLayout(commands);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(column, 1);
}

void CoderForm::startWork(CoderJob::Work work, std::function<void()> done) {
    // When start refuses, nothing changes: the earlier done_ and the button states stay as they
    // were.
    if (!Huffman->start(std::move(work))) return;
    done_ = std::move(done);
    for (QPushButton* b : commands_) b->setEnabled(false);
}

void CoderForm::workFinished() {
    for (QPushButton* b : commands_) b->setEnabled(true);
    // Moving the callback into a local clears done_ first, so a later finished without new work
    // runs nothing, and a callback that starts new work may store its own done_ without destroying
    // itself while running.
    const auto done = std::exchange(done_, nullptr);
    if (done) Trapped(done);
}

void CoderForm::cmdSelectCompany_Click() {
    Trapped([this] {
        // Set on every click, including when an open chooser is only brought forward.
        modVoucherModify::CallingFormId = callingFormId_;
        if (chooser_) {
            ActivateForm(chooser_);
            return;
        }
        chooser_ = new frmSelectCompany;
        connect(chooser_, &frmSelectCompany::chosen, this, &CoderForm::FillCompany);
        ShowForm(chooser_);
    });
}

void CoderForm::FillCompany(const CompanyChoice& company) {
    txtCompanyName->setText(company.name);
    txtCompany->setText(company.path);
    txtCompanyID->setText(company.id);
}

// Every step sets the compressing text; the bar's value, not Procent, is checked, so e.g. 40 shows
// the bar at 40, and only a value the bar accepts as 100 switches to the saving text.
void CoderForm::Huffman_Progress(int Procent) {
    Label3->setText(QStringLiteral("Compressing Database"));
    ProgressBar1->setValue(Procent);
    if (ProgressBar1->value() == 100) Label3->setText(QStringLiteral("Saving Compressed File ..."));
}

void CoderForm::closeEvent(QCloseEvent* event) {
    // The work still runs: the window stays until it ends.
    if (isWorking()) {
        event->ignore();
        return;
    }
    // Closing the window also closes a chooser it opened.
    if (chooser_) CloseForm(chooser_);
    QWidget::closeEvent(event);
}

}  // namespace tolvane
