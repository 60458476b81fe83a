#pragma once

#include "core/database.h"
#include "slips/report/reportlayout.h"

#include <QWidget>

class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QTimer;

namespace tolvane {

// The report preview: one report, chosen by the hand-over values as they stand when it loads.
class frmCRViewer : public QWidget {
    Q_OBJECT
public:
    frmCRViewer();
    ~frmCRViewer() override;

    QPushButton* cmdClose = nullptr;
    QTimer* Timer1 = nullptr;
    QPrintPreviewWidget* CRViewer1 = nullptr;

    // Loads the report; errors pass to the caller.
    void Form_Load();
    void Timer1_Timer();
    void cmdClose_Click();

    bool hasReport() const { return hasReport_; }
    const ReportLayout& layout() const { return layout_; }
    const QVector<Row>& rows() const { return rows_; }
    int finalCalls() const { return finalCalls_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void OpenReportFromFile(const QString& fileName, const QString& table);
    void Form_Resize();

    QPrinter* printer_ = nullptr;
    ReportLayout layout_;
    QVector<Row> rows_;
    std::shared_ptr<Database> reportConnection_;
    bool hasReport_ = false;
    bool rendering_ = false;
    int finalCalls_ = 0;
};

// Opens a new preview window on the report the hand-over values name.
void ShowReportViewer();
// The preview of the user's layout that the window's own print path opens, on its own.
void ShowPrintPreviewDialog(const ReportLayout& layout, const QVector<Row>& rows);

}  // namespace tolvane
