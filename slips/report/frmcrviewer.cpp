#include "slips/report/frmcrviewer.h"

#include "core/dbmodule.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "core/settings.h"
#include "core/widgets.h"
#include "slips/report/reportviewer.h"
#include "slips/report/slipprinting.h"

#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvane {

frmCRViewer::frmCRViewer(std::optional<QVector<Row>> staged) : staged_(std::move(staged)) {
    setObjectName(QStringLiteral("frmCRViewer"));
    CRViewer1 = named(new ReportViewer(this), "CRViewer1");
    cmdClose = makeButton(this, "cmdClose", QStringLiteral("&Close"), "window-close");
    cmdClose->setFixedWidth(97);
    CRViewer1->reserveControlsRight(cmdClose->width() + 12);
    connect(cmdClose, &QPushButton::clicked, this, &frmCRViewer::cmdClose_Click);
    // Escape closes the window unless the focused control uses the key itself.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &frmCRViewer::cmdClose_Click);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &frmCRViewer::Timer1_Timer);
    Timer1->start();
}

frmCRViewer::~frmCRViewer() = default;

bool frmCRViewer::hasReport() const {
    return CRViewer1->hasReport();
}
const ReportLayout& frmCRViewer::layout() const {
    return CRViewer1->layout();
}
const QVector<Row>& frmCRViewer::rows() const {
    return CRViewer1->rows();
}

void frmCRViewer::Form_Load() {
    dbModule::OpenCompanyDatabase();
    {
        BusyCursor wait;
        if (modVoucherModify::ReportId == modVoucherModify::kReportFile) {
            OpenReportFromFile(modVoucherModify::ReportParam1, modVoucherModify::ReportParam2);
        } else if (modVoucherModify::ReportId == modVoucherModify::kBuiltInSlip) {
            if (staged_) {
                CRViewer1->setReport(BuiltInSlipLayout(), *staged_);
            } else {
                dbModule::OpenPrintingDatabase();
                CRViewer1->setReport(BuiltInSlipLayout(),
                                     ReportRows(dbModule::Printing(), QStringLiteral("Printing")));
            }
        }
        CRViewer1->showReport();
    }
    CRViewer1->zoom(115);
}

void frmCRViewer::OpenReportFromFile(const QString& fileName, const QString& table) {
    if (!staged_)
        reportConnection_ = Database::open(ProgramPath(QString::fromLatin1(kPrintingDbFile)));
    const ReportLayout layout = LoadLayoutFile(ProgramPath(fileName));
    CRViewer1->setReport(layout, staged_ ? *staged_ : ReportRows(*reportConnection_, table));
}

void frmCRViewer::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmCRViewer::Form_Resize() {
    CRViewer1->setGeometry(0, 0, width(), height());
    // In front of the viewer, at the right end of its row of controls.
    const int row = CRViewer1->controlsHeight();
    const int h = qMin(cmdClose->sizeHint().height(), row);
    cmdClose->setGeometry(width() - cmdClose->width() - 6, (row - h) / 2, cmdClose->width(), h);
    cmdClose->raise();
}

void frmCRViewer::Timer1_Timer() {
    if (CRViewer1->busy()) return;
    // Once the viewer is idle and shown, the report is read from the top of its first page,
    // and the viewer takes the keyboard so the user can scroll and page with the keys.
    CRViewer1->showFirstPageTop();
    CRViewer1->setFocus();
    ++finalCalls_;
    Timer1->stop();
}

void frmCRViewer::cmdClose_Click() { CloseForm(this); }

void ShowReportViewer(std::optional<QVector<Row>> staged) {
    auto* viewer = new frmCRViewer(std::move(staged));
    try {
        viewer->Form_Load();
    } catch (...) {
        delete viewer;
        throw;
    }
    ShowForm(viewer, true);
    // No title bar: the viewer fills the main window's inside.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(viewer->parentWidget())) {
        sub->setWindowFlags(Qt::FramelessWindowHint);
        sub->showMaximized();
    }
}

void ShowPrintPreviewDialog(const ReportLayout& layout, const QVector<Row>& rows) {
    // A window of its own around the same viewer, so that its print is checked as every print.
    auto* dialog = new QDialog();
    dialog->setObjectName(QStringLiteral("CrystalReport1"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(layout.name);
    auto* viewer = named(new ReportViewer(dialog), "CRViewer1");
    auto* box = new QVBoxLayout(dialog);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(viewer);
    viewer->setReport(layout, rows);
    viewer->showReport();
    dialog->resize(900, 700);
    dialog->show();
}

}  // namespace tolvane
