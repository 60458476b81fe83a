#include "slips/report/frmcrviewer.h"

#include "core/dbmodule.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "core/settings.h"
#include "core/widgets.h"
#include "slips/report/slipprinting.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace tolvane {

frmCRViewer::frmCRViewer() {
    setObjectName(QStringLiteral("frmCRViewer"));
    printer_ = new QPrinter(QPrinter::ScreenResolution);
    CRViewer1 = new QPrintPreviewWidget(printer_, this);
    CRViewer1->setObjectName(QStringLiteral("CRViewer1"));
    connect(CRViewer1, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        if (!hasReport_) return;
        rendering_ = true;
        RenderReport(layout_, rows_, *p);
        rendering_ = false;
    });
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(440, 24, 97, 25);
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

frmCRViewer::~frmCRViewer() { delete printer_; }

void frmCRViewer::Form_Load() {
    dbModule::OpenCompanyDatabase();
    {
        BusyCursor wait;
        if (modVoucherModify::ReportId == modVoucherModify::kReportFile) {
            OpenReportFromFile(modVoucherModify::ReportParam1, modVoucherModify::ReportParam2);
            hasReport_ = true;
        } else if (modVoucherModify::ReportId == modVoucherModify::kBuiltInSlip) {
            dbModule::OpenPrintingDatabase();
            rows_ = ReportRows(dbModule::Printing(), QStringLiteral("Printing"));
            layout_ = BuiltInSlipLayout();
            hasReport_ = true;
        }
        CRViewer1->updatePreview();
    }
    CRViewer1->setZoomMode(QPrintPreviewWidget::CustomZoom);
    CRViewer1->setZoomFactor(1.15);
}

void frmCRViewer::OpenReportFromFile(const QString& fileName, const QString& table) {
    reportConnection_ = Database::open(ProgramPath(QString::fromLatin1(kPrintingDbFile)));
    layout_ = LoadLayoutFile(ProgramPath(fileName));
    rows_ = ReportRows(*reportConnection_, table);
}

void frmCRViewer::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmCRViewer::Form_Resize() {
    CRViewer1->setGeometry(0, 0, width(), height());
    cmdClose->raise();
}

void frmCRViewer::Timer1_Timer() {
    if (rendering_) return;
    // Once the viewer is idle, it takes the keyboard so the user can page with the keys.
    CRViewer1->setFocus();
    ++finalCalls_;
    Timer1->stop();
}

void frmCRViewer::cmdClose_Click() { CloseForm(this); }

void ShowReportViewer() {
    auto* viewer = new frmCRViewer;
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
    auto* dialog = new QPrintPreviewDialog();
    dialog->setObjectName(QStringLiteral("CrystalReport1"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(layout.name);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [layout, rows](QPrinter* p) { RenderReport(layout, rows, *p); });
    dialog->resize(900, 700);
    dialog->show();
}

}  // namespace tolvane
