#pragma once

#include "core/database.h"
#include "slips/report/reportlayout.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QToolBar;

namespace tolvane {

// The report viewer: the report's pages on screen, with the controls a report viewer gives its
// user above them: print through the system's print dialog, export to a PDF file, zoom in and
// out, fit the page's width or the whole page, and page steps when the report has more than one
// page. Each row of the report's data is one page.
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    // The report source; the pages are drawn by showReport.
    void setReport(const ReportLayout& layout, const QVector<Row>& rows);
    bool hasReport() const { return hasReport_; }
    const ReportLayout& layout() const { return layout_; }
    const QVector<Row>& rows() const { return rows_; }

    // Draws the report's pages; without a report the view stays empty and the controls off.
    void showReport();
    // Zoom in per cent of the page's real size.
    void zoom(int percent);
    int zoomPercent() const;
    // The viewer is drawing pages just now.
    bool busy() const { return rendering_; }
    int pageCount() const;
    // 1 for the first page.
    int currentPage() const;
    // The height of the row of controls above the pages.
    int controlsHeight() const;
    // Leaves room at the right end of that row for what the window places in front of it.
    void reserveControlsRight(int width);

    // The controls' work. Errors show the standard error box.
    void printReport();
    void exportReport();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    void showPage(int page);
    // Scrolls back to the top of the first page, where a report is read from.
    void showFirstPageTop();

private:
    QAction* addControl(const char* name, const QString& text, const char* icon,
                        const QKeySequence& keys, std::function<void()> work);
    void updateControls();

    QToolBar* bar_;
    QWidget* reserved_;
    QPrintPreviewWidget* preview_;
    // Lays the pages out only: made without asking the print service, so that a service that
    // does not answer never holds the preview. Print makes a printer of its own.
    std::unique_ptr<QPrinter> printer_;
    QAction* print_;
    QAction* export_;
    QAction* zoomOut_;
    QAction* zoomIn_;
    QAction* fitWidth_;
    QAction* fitPage_;
    QAction* firstPage_;
    QAction* previousPage_;
    QAction* nextPage_;
    QAction* lastPage_;
    QLabel* zoomLabel_;
    QLabel* pageLabel_;
    QAction* pageLabelAction_;
    QAction* pageSeparator_;
    ReportLayout layout_;
    QVector<Row> rows_;
    bool hasReport_ = false;
    bool rendering_ = false;
};

}  // namespace tolvane
