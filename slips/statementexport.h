#pragma once

#include "slips/statementstore.h"

#include <QDate>
#include <QString>

namespace tolvane {

// The statement as a workbook of one sheet: row 1 the title with the period, row 3 the headers
// of list columns 1 to 20, the listed rows from row 4 in the same columns; every cell bold and
// every column as wide as its contents. Numbers and dates go in as values, texts as texts.
// Throws a run-time error when the file cannot be written.
void WriteStatementWorkbook(const QString& path, const StatementRows& rows, const QDate& fromDate,
                            const QDate& toDate);

// A new, not yet existing file name in a folder of its own under the temporary folder. The
// folder stays after the program ends: the spreadsheet program may still have the file open.
QString NewStatementWorkbookPath(const QDate& fromDate, const QDate& toDate);

// The width, in the spreadsheet's character units, that shows a text in bold without clipping.
double FittedColumnWidth(const QString& text);

}  // namespace tolvane
