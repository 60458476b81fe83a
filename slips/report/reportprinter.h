#pragma once

#include "core/database.h"

#include <QString>
#include <QVector>

class QWidget;

namespace tolvane {

struct ReportLayout;

// "The printer": the system's default printer, or the PDF file TOLVANE_PRINT_PDF names. Every
// print of the program goes through here.

// Prints the report on the default printer, without asking.
void PrintReport(const ReportLayout& layout, const QVector<Row>& rows);
// Prints the report through the system's print dialog, to the printer, pages and copies the
// user picks there; false when the user cancels. With TOLVANE_PRINT_PDF set, that file is the
// printer and no dialog is shown.
bool PrintReportWithDialog(const ReportLayout& layout, const QVector<Row>& rows, QWidget* parent);
// Writes the report as a PDF file, replacing it; a file that cannot be written is a run-time
// error naming it.
void WriteReportPdf(const ReportLayout& layout, const QVector<Row>& rows, const QString& path);

}  // namespace tolvane
