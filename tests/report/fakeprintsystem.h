#pragma once

#include "slips/report/printsystem.h"
#include "tests/support/testsupport.h"

// A print service that answers as the test says and keeps the text of every job it takes.
class FakePrintSystem : public tolvane::PrintSystem {
public:
    FakePrintSystem() { tolvane::setPrintSystem(this); }
    ~FakePrintSystem() override { tolvane::setPrintSystem(nullptr); }

    tolvane::PrinterSetup printers{true, {QStringLiteral("Slips")}, QStringLiteral("Slips")};
    QString printerRefuses;  // what refusal() answers
    QString jobRefused;      // what submit() answers
    struct Job {
        QString printer, title, text;
        tolvane::JobOptions options;
    };
    QList<Job> jobs;

    tolvane::PrinterSetup setup() override { return printers; }
    QString refusal(const QString&) override { return printerRefuses; }
    QString submit(const QString& printer, const QString& file, const QString& title,
                   const tolvane::JobOptions& options) override {
        if (!jobRefused.isEmpty()) return jobRefused;
        jobs.append({printer, title, tolvane::test::PdfText(file), options});
        return {};
    }
};
