#pragma once

#include "core/database.h"

#include <QDate>
#include <QString>

class QPagedPaintDevice;

namespace tolvane {

// A slip as its window shows it at the moment it is printed.
struct PrintedSlip {
    QString grossTare;   // "Gross" or "Tare"
    QString vchNo;       // the slip-number box's text
    double grossWt = 0, tareWt = 0, bagsWt = 0, netWt = 0;
    double firstCharges = 0, secondCharges = 0, bags = 0, wpb = 0;
    QString vehicleNo, supplierName, buyerName, itemName;
    QDate fromDate, toDate;
    QString fromTime, toTime;
    QString challanNo, gatePassNo;
};

// The row a print stages in Printing. The charges (N5, N6) are staged in cents (Cents) and their
// total (N9) is the sum of those, so every layout prints the amounts the statement totals. A
// pending slip (a weight still 0) stages no second weighing: its date and time are empty.
Fields PrintingFields(const PrintedSlip& slip, const std::optional<Row>& company);
// Empties Printing, writes the slip's row and reads the table back, as one unit: the rows
// returned are this print's own, whatever another desk stages meanwhile, so the report is fed
// with them and never reads the table again.
QVector<Row> StagePrinting(Database& printing, Database& company, const PrintedSlip& slip);

struct ProgramOptions;

enum class PrintRoute { FileByControl, FileInViewer, BuiltInToPrinter, BuiltInInViewer };
// Which way the settings send a slip: the user's layout (through the window's own print path
// or the preview window), or the built-in slip straight to the printer or into the preview.
PrintRoute ChooseRoute(const ProgramOptions& options);

// Stages the slip and prints it by the route the settings choose, each route with the rows
// the staging read back. Errors are raised.
void PrintSlipByRoute(const PrintedSlip& slip);

// The rows of a table of the printing database, for a report.
QVector<Row> ReportRows(Database& db, const QString& table);

}  // namespace tolvane
