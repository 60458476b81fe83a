#pragma once

#include "core/database.h"

#include <QPrinter>
#include <QString>
#include <QVector>
#include <memory>

class QWidget;

namespace tolvane {

struct ReportLayout;

// "The printer": the system's default printer, or the PDF file TOLVANE_PRINT_PDF names. Every
// print of the program goes through here. A print that the print system does not take is a
// run-time error (482) naming the printer and the cause; nothing is printed then. So is a print
// service that does not answer within a few seconds: the print service is asked before any
// printer or print dialog is made.

// A printer that lays a report's pages out and writes them as PDF, made without asking the print
// service: Qt asks it for every printer it makes, and waits minutes for one that does not
// answer. The preview draws on one; a print on the default printer lays its job out on one, so
// that all it asks the service goes through the print system, each question bounded.
std::unique_ptr<QPrinter> NewPagePrinter(QPrinter::PrinterMode mode);

// Prints the report on the default printer, without asking. Without a default printer the error
// says why: no print service, no printer, or printers of which none is the default.
void PrintReport(const ReportLayout& layout, const QVector<Row>& rows);
// Prints the report on the named printer with the printer's settings: a printer that takes no
// jobs is refused before anything is sent, and the job is handed to the print system as one.
void SendToPrinter(QPrinter& printer, const QString& name, const ReportLayout& layout,
                   const QVector<Row>& rows);
// Prints the report through the system's print dialog, to the printer, pages and copies the
// user picks there; false when the user cancels. With TOLVANE_PRINT_PDF set, that file is the
// printer and no dialog is shown.
bool PrintReportWithDialog(const ReportLayout& layout, const QVector<Row>& rows, QWidget* parent);
// Writes the report as a PDF file, replacing it; a file that cannot be written is a run-time
// error naming it.
void WriteReportPdf(const ReportLayout& layout, const QVector<Row>& rows, const QString& path);

}  // namespace tolvane
