/*
 * Shows a report's pages in a QPrintPreviewWidget with a toolbar of print, export, zoom and page
 * controls above it. The preview draws on a screen-resolution printer from NewPagePrinter, and
 * each redraw comes back through paintRequested, where the stored layout and rows are rendered.
 * setReport only stores the report; the pages appear when showReport is called after it. Each
 * control action ends in updateControls, which reads zoom and page state back from the preview to
 * enable, disable or hide the actions. Print and export pass the stored layout and rows to the
 * report printer functions, and Trapped shows their errors.
 */
#include "slips/report/reportviewer.h"

#include "core/errorbox.h"
#include "core/prompts.h"
#include "core/widgets.h"
#include "slips/report/reportprinter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace tolvane {

namespace {
// Zoom limits in per cent: zoom clamps to them, and updateControls turns a zoom button off once
// its limit is reached.
constexpr int kMinZoom = 10;  // per cent
constexpr int kMaxZoom = 800;
// Factor for one zoom step: from 100%, zoomIn gives qCeil(125) = 125 and zoomOut gives qFloor(80)
// = 80.
constexpr double kZoomStep = 1.25;
}  // namespace

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent) {
    printer_ = NewPagePrinter(QPrinter::ScreenResolution);
    preview_ = named(new QPrintPreviewWidget(printer_.get(), this), "preview");
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        // Without a report nothing is drawn, so the preview stays blank.
        if (!hasReport_) return;
        // busy() reports true while this render runs.
        rendering_ = true;
        // Drawn inside the preview's own update, where no error may pass; the load has drawn
        // the same pages before, so a failure here is one of the device.
        Trapped([&] { RenderReport(layout_, rows_, *p); });
        rendering_ = false;
    });
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &ReportViewer::updateControls);
    // Every scroll paints the whole view anew. Moving the picture on screen instead left parts
    // of an earlier one standing under an X11 window manager (the slip cut off and drawn again
    // below) until the next zoom; a page or two are quickly drawn.
    if (auto* view = preview_->findChild<QGraphicsView*>())
        view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    bar_ = named(new QToolBar(this), "controls");
    bar_->setIconSize(QSize(22, 22));
    print_ = addControl("printReport", QStringLiteral("&Print..."), "document-print",
                        QKeySequence::Print, [this] { printReport(); });
    export_ = addControl("exportReport", QStringLiteral("&Export to PDF..."), "document-export",
                         QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportReport(); });
    // The two labelled actions show their text beside the icon, while the other controls show only
    // an icon.
    for (QAction* a : {print_, export_})
        static_cast<QToolButton*>(bar_->widgetForAction(a))
            ->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar_->addSeparator();
    zoomOut_ = addControl("zoomOut", QStringLiteral("Zoom Out"), "zoom-out", QKeySequence::ZoomOut,
                          [this] { zoomOut(); });
    zoomLabel_ = named(new QLabel(bar_), "zoomLabel");
    zoomLabel_->setAlignment(Qt::AlignCenter);
    // Sized for the widest label, such as "800%", so the bar does not shift as the zoom changes.
    zoomLabel_->setMinimumWidth(
        zoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral("8888%")));
    bar_->addWidget(zoomLabel_);
    zoomIn_ = addControl("zoomIn", QStringLiteral("Zoom In"), "zoom-in", QKeySequence::ZoomIn,
                         [this] { zoomIn(); });
    fitWidth_ = addControl("fitWidth", QStringLiteral("Fit Width"), "zoom-fit-width",
                           QKeySequence(Qt::CTRL | Qt::Key_2), [this] { fitWidth(); });
    fitPage_ = addControl("fitPage", QStringLiteral("Whole Page"), "zoom-fit-page",
                          QKeySequence(Qt::CTRL | Qt::Key_1), [this] { fitPage(); });
    // Kept so updateControls can hide this separator together with the page steps.
    pageSeparator_ = bar_->addSeparator();
    firstPage_ = addControl("firstPage", QStringLiteral("First Page"), "go-first",
                            QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(1); });
    previousPage_ = addControl("previousPage", QStringLiteral("Previous Page"), "go-previous",
                               QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                               [this] { showPage(currentPage() - 1); });
    pageLabel_ = named(new QLabel(bar_), "pageLabel");
    pageLabel_->setContentsMargins(6, 0, 6, 0);
    // The label is hidden through this action, because a widget placed in a toolbar is shown and
    // hidden by its action.
    pageLabelAction_ = bar_->addWidget(pageLabel_);
    nextPage_ = addControl("nextPage", QStringLiteral("Next Page"), "go-next",
                           QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                           [this] { showPage(currentPage() + 1); });
    lastPage_ = addControl("lastPage", QStringLiteral("Last Page"), "go-last",
                           QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(pageCount()); });

    // Zero-width spacer at the right of the bar, which reserveControlsRight widens.
    reserved_ = new QWidget(this);
    reserved_->setFixedWidth(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(bar_, 1);
    row->addWidget(reserved_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row);
    layout->addWidget(preview_, 1);
    // The keys scroll the pages.
    setFocusProxy(preview_);
    // With no report yet, every action starts disabled and the page steps start hidden.
    updateControls();
}

ReportViewer::~ReportViewer() {
    // The preview draws on the printer until it goes.
    delete preview_;
}

QAction* ReportViewer::addControl(const char* name, const QString& text, const char* icon,
                                  const QKeySequence& keys, std::function<void()> work) {
    auto* a = named(new QAction(ThemeIcon(QString::fromLatin1(icon)), text, this), name);
    a->setShortcut(keys);
    // Each open preview answers its own keys only.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The tooltip drops the mnemonic and the ellipsis, so "&Print..." becomes "Print (Ctrl+P)" on
    // a platform that shows the shortcut that way.
    a->setToolTip(QString(text).remove(QLatin1Char('&')).remove(QStringLiteral("...")) +
                  QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                  QLatin1Char(')'));
    connect(a, &QAction::triggered, this, std::move(work));
    bar_->addAction(a);
    // The action is also added to the widget so its shortcut works in the
    // WidgetWithChildrenShortcut context.
    addAction(a);
    return a;
}

void ReportViewer::setReport(const ReportLayout& layout, const QVector<Row>& rows) {
    // Nothing is redrawn here; showReport must follow for the pages to appear.
    layout_ = layout;
    rows_ = rows;
    hasReport_ = true;
}

void ReportViewer::showReport() {
    // The redraw comes back through the paintRequested handler in the constructor.
    preview_->updatePreview();
    updateControls();
}

void ReportViewer::zoom(int percent) {
    preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // Out-of-range values are clamped before the division, so 1000 becomes 800, a factor of 8.0.
    preview_->setZoomFactor(qBound(kMinZoom, percent, kMaxZoom) / 100.0);
    updateControls();
}

int ReportViewer::zoomPercent() const {
    return qRound(preview_->zoomFactor() * 100);
}

int ReportViewer::pageCount() const {
    // Gives 0 without a report, whatever the preview still holds.
    return hasReport_ ? preview_->pageCount() : 0;
}

int ReportViewer::currentPage() const {
    return preview_->currentPage();
}

int ReportViewer::controlsHeight() const {
    return bar_->sizeHint().height();
}

void ReportViewer::reserveControlsRight(int width) {
    reserved_->setFixedWidth(width);
}

void ReportViewer::printReport() {
    if (!hasReport_) return;
    // A cancelled dialog returns false, which is ignored here.
    Trapped([this] { PrintReportWithDialog(layout_, rows_, this); });
}

void ReportViewer::exportReport() {
    if (!hasReport_) return;
    Trapped([this] {
        FileRequest request;
        request.kind = FileRequest::SaveFile;
        request.title = QStringLiteral("Export to PDF");
        // The suggested file is the layout's name with .pdf in the home folder.
        request.directory = QDir::home().filePath(layout_.name + QStringLiteral(".pdf"));
        request.filter = QStringLiteral("PDF files (*.pdf)");
        QString path = ChooseFile(request);
        if (path.isEmpty()) return;
        // ".pdf" is added only when there is no suffix: "slip" becomes "slip.pdf", while
        // "slip.txt" stays as it is.
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
        WriteReportPdf(layout_, rows_, path);
    });
}

void ReportViewer::zoomIn() {
    zoom(qCeil(zoomPercent() * kZoomStep));
}

void ReportViewer::zoomOut() {
    zoom(qFloor(zoomPercent() / kZoomStep));
}

void ReportViewer::fitWidth() {
    preview_->fitToWidth();
    updateControls();
}

void ReportViewer::fitPage() {
    preview_->fitInView();
    updateControls();
}

void ReportViewer::showPage(int page) {
    if (pageCount() == 0) return;
    // Out-of-range requests land on the nearest page: 0 shows page 1, and 7 of 5 shows page 5.
    preview_->setCurrentPage(qBound(1, page, pageCount()));
    updateControls();
}

void ReportViewer::showFirstPageTop() {
    // The pages lie in one column of the preview's view; its top is the first page's.
    if (auto* view = preview_->findChild<QGraphicsView*>()) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        updateControls();
    }
}

void ReportViewer::updateControls() {
    for (QAction* a : {print_, export_, zoomOut_, zoomIn_, fitWidth_, fitPage_})
        a->setEnabled(hasReport_);
    zoomLabel_->setText(hasReport_ ? QStringLiteral("%1%").arg(zoomPercent()) : QString());
    // These narrow the general enable, for example turning zoomOut off at 10%.
    zoomOut_->setEnabled(hasReport_ && zoomPercent() > kMinZoom);
    zoomIn_->setEnabled(hasReport_ && zoomPercent() < kMaxZoom);
    // Page steps only where there is more than one page to step through.
    const int pages = pageCount();
    const int page = currentPage();
    for (QAction* a :
         {pageSeparator_, firstPage_, previousPage_, pageLabelAction_, nextPage_, lastPage_})
        a->setVisible(pages > 1);
    pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(page).arg(pages));
    firstPage_->setEnabled(page > 1);
    previousPage_->setEnabled(page > 1);
    nextPage_->setEnabled(page < pages);
    lastPage_->setEnabled(page < pages);
}

}  // namespace tolvane
