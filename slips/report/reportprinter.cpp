#include "slips/report/reportprinter.h"

#include "core/settings.h"
#include "slips/report/printsystem.h"
#include "slips/report/reportlayout.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryDir>

namespace tolvane {

namespace {
QString pdfPrinter() {
    return qEnvironmentVariable("TOLVANE_PRINT_PDF");
}

const QString kSource = QStringLiteral("Printing");

[[noreturn]] void printerError(const QString& text, const QString& printer, QString why) {
    if (why.endsWith(QLatin1Char('.'))) why.chop(1);
    throw RuntimeError(482, text.arg(printer, why) + QStringLiteral("\rNothing was printed."),
                       kSource);
}

// What the printer's own settings ask of the job, as the print service takes them: the ones
// Qt's print engine would send, with the choices made in the print dialog.
JobOptions jobOptions(QPrinter& printer) {
    JobOptions options;
    const auto add = [&](const QByteArray& name, const QByteArray& value) {
        options.append({name, value});
    };
    add("media", printer.pageLayout().pageSize().key().toUtf8());
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies()) add("Collate", "True");
    }
    const bool portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
    const QPrinter::DuplexMode duplex = printer.duplex();
    const bool longEdge = duplex == QPrinter::DuplexLongSide ||
                          (duplex == QPrinter::DuplexAuto && portrait);
    add("sides", duplex == QPrinter::DuplexNone ? "one-sided"
                 : longEdge                     ? "two-sided-long-edge"
                                                : "two-sided-short-edge");
    if (!portrait) add("landscape", "");
    // The print dialog keeps its printer-specific choices under this key of the print engine.
    constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    const QStringList chosen = printer.printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        add(chosen[i].toUtf8(), chosen[i + 1].toUtf8());
    return options;
}
}  // namespace

std::unique_ptr<QPrinter> NewPagePrinter(QPrinter::PrinterMode mode) {
    const PrintServiceOutOfReach noService;
    return std::make_unique<QPrinter>(mode);
}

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

void SendToPrinter(QPrinter& printer, const QString& name, const ReportLayout& layout,
                   const QVector<Row>& rows) {
    if (const QString why = printSystem().refusal(name); !why.isEmpty())
        printerError(QStringLiteral("The printer \"%1\" cannot print: %2."), name, why);
    QTemporaryDir folder;
    if (!folder.isValid())
        throw RuntimeError(
            75, QStringLiteral("Path/File access error: %1").arg(folder.errorString()), kSource);
    // Not named .pdf, so the printer keeps its settings and writes the job instead of sending it.
    const QString job = folder.filePath(QStringLiteral("slip.job"));
    printer.setOutputFileName(job);
    RenderReport(layout, rows, printer);
    const JobOptions options = jobOptions(printer);
    if (const QString why = printSystem().submit(name, job, layout.name, options); !why.isEmpty())
        printerError(QStringLiteral("The printer \"%1\" refused the print: %2."), name, why);
}

void PrintReport(const ReportLayout& layout, const QVector<Row>& rows) {
    const QString pdf = pdfPrinter();
    if (!pdf.isEmpty()) {
        WriteReportPdf(layout, rows, pdf);
        return;
    }
    const PrinterSetup setup = printSystem().setup();
    if (setup.defaultPrinter.isEmpty())
        throw RuntimeError(482, NoDefaultPrinterText(setup), kSource);
    // Laid out without naming the printer to Qt, which would ask the service again unbounded;
    // the print system hands the job to it.
    const std::unique_ptr<QPrinter> printer = NewPagePrinter(QPrinter::HighResolution);
    printer->setDocName(layout.name);
    SendToPrinter(*printer, setup.defaultPrinter, layout, rows);
}

bool PrintReportWithDialog(const ReportLayout& layout, const QVector<Row>& rows, QWidget* parent) {
    const QString pdf = pdfPrinter();
    if (!pdf.isEmpty()) {
        WriteReportPdf(layout, rows, pdf);
        return true;
    }
    // Asked first within its bound: Qt's print dialog asks the service on the window's thread
    // and would wait minutes for one that does not answer.
    printSystem().setup();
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
    // A file chosen in the dialog is written as it is; a printer gets the job checked.
    if (!printer.outputFileName().isEmpty())
        RenderReport(layout, chosen, printer);
    else
        SendToPrinter(printer, printer.printerName(), layout, chosen);
    return true;
}

}  // namespace tolvane
