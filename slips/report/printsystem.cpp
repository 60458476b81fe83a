#include "slips/report/printsystem.h"

#include <QFile>

#include <cups/cups.h>

#include <memory>
#include <vector>

namespace tolvane {

namespace {

// A printer's instance ("Office/duplex") prints on its queue ("Office").
QByteArray queueOf(const QString& printer) {
    return printer.section(QLatin1Char('/'), 0, 0).toUtf8();
}

QString lastError() {
    if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        return QStringLiteral("the print service is not running");
    return QString::fromUtf8(cupsLastErrorString());
}

class Cups : public PrintSystem {
public:
    PrinterSetup setup() override {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        PrinterSetup s;
        s.serviceRunning = n > 0 || cupsLastError() != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        for (int i = 0; i < n; ++i) {
            QString name = QString::fromUtf8(dests[i].name);
            if (dests[i].instance) name += QLatin1Char('/') + QString::fromUtf8(dests[i].instance);
            s.printers << name;
            if (dests[i].is_default) s.defaultPrinter = name;
        }
        cupsFreeDests(n, dests);
        return s;
    }

    QString refusal(const QString& printer) override {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         ippPort(), "/printers/%s", queueOf(printer).constData());
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state-message"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2,
                      nullptr, wanted);
        const std::unique_ptr<ipp_t, decltype(&ippDelete)> response(
            cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), &ippDelete);
        if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
            if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
                return QStringLiteral("the print service does not know this printer");
            return lastError();
        }
        ipp_attribute_t* accepting =
            ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        if (!accepting || ippGetBoolean(accepting, 0)) return {};
        ipp_attribute_t* message =
            ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT);
        const QString why =
            message ? QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed() : QString();
        return why.isEmpty() ? QStringLiteral("it does not accept jobs")
                             : QStringLiteral("it does not accept jobs (%1)").arg(why);
    }

    QString submit(const QString& printer, const QString& file, const QString& title,
                   const JobOptions& options) override {
        std::vector<cups_option_t> opts;
        for (const auto& [name, value] : options)
            opts.push_back(
                {const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
        const int job = cupsPrintFile2(
            CUPS_HTTP_DEFAULT, queueOf(printer).constData(), QFile::encodeName(file).constData(),
            title.toUtf8().constData(), int(opts.size()), opts.empty() ? nullptr : opts.data());
        return job > 0 ? QString() : lastError();
    }
};

Cups cups;
PrintSystem* installed = nullptr;

}  // namespace

PrintSystem& printSystem() {
    return installed ? *installed : cups;
}
void setPrintSystem(PrintSystem* system) {
    installed = system;
}

QString NoDefaultPrinterText(const PrinterSetup& setup) {
    QString why;
    if (!setup.serviceRunning)
        why = QStringLiteral("The print service is not running.");
    else if (setup.printers.isEmpty())
        why = QStringLiteral("No printer is installed.");
    else
        why = QStringLiteral("Printers are installed, but none of them is the default: %1.")
                  .arg(setup.printers.join(QStringLiteral(", ")));
    return QStringLiteral("No default printer is set up.\r") + why;
}

}  // namespace tolvane
