#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tolvane {

// The printers as the print system knows them.
struct PrinterSetup {
    bool serviceRunning = true;
    QStringList printers;
    QString defaultPrinter;  // empty when none is the default
};

using JobOptions = QList<QPair<QByteArray, QByteArray>>;

// The system's print service (CUPS): which printers there are, whether one takes jobs, and
// handing it a job. Each call waits for the service a few seconds at most: a service that does
// not answer in that time is a run-time error (482) that says so. Tests install their own and
// answer as a print service would.
class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    virtual PrinterSetup setup() = 0;
    // Why the printer takes no job just now, in words for the operator; empty when it takes them.
    virtual QString refusal(const QString& printer) = 0;
    // Sends the file to the printer as one job named title. Empty when the service took it,
    // otherwise its reason for refusing it.
    virtual QString submit(const QString& printer, const QString& file, const QString& title,
                           const JobOptions& options) = 0;
};

PrintSystem& printSystem();
// Installs another print system; nullptr restores the system's own. Not owned.
void setPrintSystem(PrintSystem* system);

// While one lives, libcups on this thread reaches no print service: what is asked of it meanwhile
// fails at once, as with no service running. Qt's print support asks the service for every
// printer it makes, on libcups's own connection that waits minutes for a service that does not
// answer; a printer made meanwhile writes PDF and asks nothing.
class PrintServiceOutOfReach {
public:
    PrintServiceOutOfReach();
    ~PrintServiceOutOfReach();
    PrintServiceOutOfReach(const PrintServiceOutOfReach&) = delete;
    PrintServiceOutOfReach& operator=(const PrintServiceOutOfReach&) = delete;
};

// The text of the error that no default printer is set up, saying which case it is.
QString NoDefaultPrinterText(const PrinterSetup& setup);

}  // namespace tolvane
