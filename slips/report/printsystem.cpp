#include "slips/report/printsystem.h"

#include "core/runtimeerror.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cups/cups.h>

#include <memory>
#include <vector>

namespace tolvane {

namespace {

// The longest the window waits for the print service in one exchange.
constexpr int kAnswerSeconds = 5;

// A printer's instance ("Office/duplex") prints on its queue ("Office").
QByteArray queueOf(const QString& printer) {
    return printer.section(QLatin1Char('/'), 0, 0).toUtf8();
}

QString lastError() {
    if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        return QStringLiteral("the print service is not running");
    return QString::fromUtf8(cupsLastErrorString());
}

// One exchange with the print service, on a connection of its own that gives up once the service
// has kept it waiting kAnswerSeconds in all: libcups's own connection waits a minute for every
// answer, on the window's thread.
class Talk {
public:
    Talk() : deadline_(kAnswerSeconds * 1000) {
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             kAnswerSeconds * 1000, nullptr);
        if (http_)
            // Asked every quarter second that passes without an answer: go on waiting or not.
            httpSetTimeout(http_, 0.25, &Talk::waitOn, this);
        else if (deadline_.hasExpired())
            gaveUp_ = true;  // the connection itself took all the time
    }
    ~Talk() {
        if (http_) httpClose(http_);
    }
    Talk(const Talk&) = delete;
    Talk& operator=(const Talk&) = delete;

    // Null when the service could not be reached (not running, or gaveUp()).
    http_t* http() const { return http_; }
    bool gaveUp() const { return gaveUp_; }
    // The error for a service that did not answer; `after` says what became of the print.
    [[noreturn]] void noAnswer(const QString& after) const {
        throw RuntimeError(482,
                           QStringLiteral("The print service did not answer within %1 seconds.\r")
                                   .arg(kAnswerSeconds) +
                               after,
                           QStringLiteral("Printing"));
    }

private:
    static int waitOn(http_t*, void* talk) {
        auto* self = static_cast<Talk*>(talk);
        if (!self->deadline_.hasExpired()) return 1;
        self->gaveUp_ = true;
        return 0;
    }

    QDeadlineTimer deadline_;
    http_t* http_ = nullptr;
    bool gaveUp_ = false;
};

const QString kNothingPrinted = QStringLiteral("Nothing was printed.");

class Cups : public PrintSystem {
public:
    PrinterSetup setup() override {
        Talk talk;
        if (talk.gaveUp()) talk.noAnswer(kNothingPrinted);
        PrinterSetup s;
        if (!talk.http()) {
            s.serviceRunning = false;
            return s;
        }
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(talk.http(), &dests);
        if (talk.gaveUp()) {
            cupsFreeDests(n, dests);
            talk.noAnswer(kNothingPrinted);
        }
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
        Talk talk;
        if (!talk.http()) {
            ippDelete(request);
            if (talk.gaveUp()) talk.noAnswer(kNothingPrinted);
            return QStringLiteral("the print service is not running");
        }
        const std::unique_ptr<ipp_t, decltype(&ippDelete)> response(
            cupsDoRequest(talk.http(), request, "/"), &ippDelete);
        if (talk.gaveUp()) talk.noAnswer(kNothingPrinted);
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
        Talk talk;
        if (!talk.http()) {
            if (talk.gaveUp()) talk.noAnswer(kNothingPrinted);
            return QStringLiteral("the print service is not running");
        }
        const int job = cupsPrintFile2(
            talk.http(), queueOf(printer).constData(), QFile::encodeName(file).constData(),
            title.toUtf8().constData(), int(opts.size()), opts.empty() ? nullptr : opts.data());
        // The job may have been made before the service stopped answering.
        if (talk.gaveUp())
            talk.noAnswer(QStringLiteral("Look in the printer's queue before printing again."));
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

// A socket below a file that is no folder: connecting to it fails at once. libcups keeps its
// server per thread, so no other thread is turned away meanwhile.
PrintServiceOutOfReach::PrintServiceOutOfReach() {
    cupsSetServer("/dev/null/print-service");
}
PrintServiceOutOfReach::~PrintServiceOutOfReach() {
    // The program sets no server of its own: the system's setting holds again.
    cupsSetServer(nullptr);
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
