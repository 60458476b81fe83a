#include "slips/report/reportprinter.h"

#include "core/settings.h"
#include "slips/report/reportlayout.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace tolvane {

namespace {
QString pdfPrinter() {
    return qEnvironmentVariable("TOLVANE_PRINT_PDF");
}
}  // namespace

void WriteReportPdf(const ReportLayout& layout, const QVector<Row>& rows, const QString& path) {
    // The writer only says that it could not start; the file says why.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        throw RuntimeError(
            75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, probe.errorString()),
            QStringLiteral("Report"));
    probe.close();
    QPdfWriter writer(path);
    writer.setTitle(layout.name);
    writer.setCreator(ProgramTitle());
    RenderReport(layout, rows, writer);
}

void PrintReport(const ReportLayout& layout, const QVector<Row>& rows) {
    const QString pdf = pdfPrinter();
    if (!pdf.isEmpty()) {
        WriteReportPdf(layout, rows, pdf);
        return;
    }
    if (QPrinterInfo::defaultPrinter().isNull())
        throw RuntimeError(482, QStringLiteral("No default printer is set up."),
                           QStringLiteral("Printing"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(layout.name);
    RenderReport(layout, rows, printer);
}

bool PrintReportWithDialog(const ReportLayout& layout, const QVector<Row>& rows, QWidget* parent) {
    const QString pdf = pdfPrinter();
    if (!pdf.isEmpty()) {
        WriteReportPdf(layout, rows, pdf);
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(layout.name);
    // One page a row: the dialog offers them as a page range.
    const int pages = int(qMax<qsizetype>(1, rows.size()));
    printer.setFromTo(1, pages);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pages);
    if (dialog.exec() != QDialog::Accepted) return false;
    QVector<Row> chosen = rows;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        chosen = rows.mid(printer.fromPage() - 1, printer.toPage() - printer.fromPage() + 1);
    RenderReport(layout, chosen, printer);
    return true;
}

}  // namespace tolvane
