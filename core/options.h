#pragma once

#include "core/database.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace tolvane {

// A yes/no setting: only the exact text "Y" is yes; "N", Null, the empty text and any other
// text are no.
bool IsYes(const QVariant& flag);

// The settings the weigh slips, slip printing and the daily summary read from the one Options
// row, each as its reader takes it. The settings window writes them.
struct ProgramOptions {
    bool printAfterSave = false;        // OT2: a saved slip is printed
    bool askBeforePrinting = false;     // AskForBillPrinting: ... after a question
    bool userLayout = false;            // OT3: print WeightSlip.rpt, not the built-in slip
    bool classicalPrinting = false;     // OT19: ... through the window's own print path
    bool directToPrinter = false;       // OT4: no preview
    bool pickTare = false;              // OT22: a returning vehicle gets its last tare
    bool scaleOn = false;               // OT20 "Y": the automatic window sets its port up
    bool pollScale = false;             // OT20 neither Null nor "N": its poll reads the indicator
    QVariant comPort;                   // OT21 as stored; the port converts it and raises
    QString baudRate;                   // OT34; "9600" when Null or empty
    std::optional<QString> smsGateway;  // OT11, the address up to the mobile number; none: Null
    std::optional<QString> smsMobile;   // OT33; none: Null
    QString smsPart2;                   // OT12, Null read as empty
    QString smsPart3;                   // OT13, Null read as empty
};

// The baud rates a serial port is set to: whole numbers, from the lowest to the highest rate
// the system's serial lines name (50 and 4,000,000 bits a second).
inline constexpr qint32 kLowestBaudRate = 50;
inline constexpr qint32 kHighestBaudRate = 4000000;
// The rate a baud rate setting names, written in digits only; none when a port cannot use it.
std::optional<qint32> BaudRateOf(const QString& text);

ProgramOptions OptionsFromRow(const Row& row);
// The one Options row as stored: its first row; none when the table has no row.
std::optional<Row> FirstOptionsRow(Database& db);
// The first row of Options; none when the table has no row.
std::optional<ProgramOptions> FindOptions(Database& db);
// The same; a table without a row raises "No current record.".
ProgramOptions ReadOptions(Database& db);

// The company's one row: the first row of Company; none when the table is empty.
std::optional<Row> FirstCompanyRow(Database& db);

}  // namespace tolvane
