#pragma once

#include "core/database.h"
#include "slips/report/reportlayout.h"

#include <QWidget>
#include <memory>
#include <optional>

class QPushButton;
class QTimer;

namespace tolvane {

class ReportViewer;

// The report preview: one report, chosen by the hand-over values as they stand when it loads,
// in a viewer that fills the window; the Close button stands in front of the viewer's controls.
class frmCRViewer : public QWidget {
    Q_OBJECT
public:
    // With staged rows the report is fed with them instead of its table's rows.
    explicit frmCRViewer(std::optional<QVector<Row>> staged = std::nullopt);
    ~frmCRViewer() override;

    QPushButton* cmdClose = nullptr;
    QTimer* Timer1 = nullptr;
    ReportViewer* CRViewer1 = nullptr;

    // Loads the report; errors pass to the caller.
    void Form_Load();
    void Timer1_Timer();
    void cmdClose_Click();

    bool hasReport() const;
    const ReportLayout& layout() const;
    const QVector<Row>& rows() const;
    int finalCalls() const { return finalCalls_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void OpenReportFromFile(const QString& fileName, const QString& table);
    void Form_Resize();

    std::optional<QVector<Row>> staged_;
    std::shared_ptr<Database> reportConnection_;
    int finalCalls_ = 0;
};

// Opens a new preview window on the report the hand-over values name, fed with the rows of the
// table they name, or with a print's staged rows: those the print read back when it staged its
// slip, so that the preview shows that slip and no other desk's.
void ShowReportViewer(std::optional<QVector<Row>> staged = std::nullopt);
// The preview of the user's layout that the window's own print path opens, on its own.
void ShowPrintPreviewDialog(const ReportLayout& layout, const QVector<Row>& rows);

}  // namespace tolvane
