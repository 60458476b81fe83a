#pragma once

#include "slips/statementstore.h"

#include <QDate>
#include <QString>

namespace tolvane {

// The statement as a workbook of one sheet: row 1 the title with the period, row 3 the headers
// of list columns 1 to 20, the listed rows from row 4 in the same columns; the cells of those 20
// columns bold and every one of them as wide as its contents, the columns after them left as
// the sheet has them. Numbers and dates go in as values (charges in cents), texts as texts.
// Replaces the file; throws a run-time error when it cannot be written, and then removes it.
void WriteStatementWorkbook(const QString& path, const StatementRows& rows, const QDate& fromDate,
                            const QDate& toDate);

// The file for the statement of a period in the operator's documents folder, where it can be
// found again: "Statement <from> to <to>.xlsx", numbered " (2)", " (3)" ... when the name is
// taken. The file is made (empty), so that no other export takes the name; the folder is made
// when missing. Throws a run-time error naming the folder or file when it cannot be made.
QString NewStatementWorkbookPath(const QDate& fromDate, const QDate& toDate);

// The width, in the spreadsheet's character units, that shows a text in bold without clipping.
double FittedColumnWidth(const QString& text);

}  // namespace tolvane
