#include "slips/report/slipprinting.h"

#include "core/dbmodule.h"
#include "core/modvouchermodify.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/settings.h"
#include "slips/report/frmcrviewer.h"
#include "slips/report/reportlayout.h"
#include "slips/report/reportprinter.h"

namespace tolvane {

namespace {
double slipNumber(const QString& text) {
    // The number column takes only a number: a text that is none is refused, as a typed field
    // of the wrong kind would be.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) throw RuntimeError(13, QStringLiteral("Type mismatch"), QStringLiteral("Printing"));
    return v;
}

// A charge as the slip prints it, in cents; one no cents can hold is refused as a value of the
// wrong kind would be.
qint64 chargeCents(double charge) {
    if (const std::optional<qint64> cents = Cents(charge)) return *cents;
    throw RuntimeError(6, QStringLiteral("Overflow"), QStringLiteral("Printing"));
}

QVariant companyField(const std::optional<Row>& company, const char* name) {
    if (!company) return QVariant();
    const int i = company->indexOf(QString::fromLatin1(name));
    return i < 0 ? QVariant() : company->at(i);
}
}  // namespace

Fields PrintingFields(const PrintedSlip& s, const std::optional<Row>& company) {
    // The charges are money, in cents as the statement, its export and the daily summary take
    // them too; the total is their sum, so the printed amounts add up in every layout.
    const qint64 first = chargeCents(s.firstCharges);
    const qint64 second = chargeCents(s.secondCharges);
    const QString dmy = QStringLiteral("dd-MM-yyyy");
    // A slip waiting for a weight has had no second weighing: none is staged, so that no
    // layout can print one.
    const bool pending = s.grossWt == 0 || s.tareWt == 0;
    return {
        {QStringLiteral("T1"), s.grossTare},
        {QStringLiteral("N1"), slipNumber(s.vchNo)},
        {QStringLiteral("N2"), s.grossWt},
        {QStringLiteral("N3"), s.tareWt},
        {QStringLiteral("N4"), s.bagsWt},
        {QStringLiteral("N5"), CentsAmount(first)},
        {QStringLiteral("N6"), CentsAmount(second)},
        {QStringLiteral("N7"), s.bags},
        {QStringLiteral("N8"), s.wpb},
        {QStringLiteral("N9"), CentsAmount(first + second)},
        {QStringLiteral("N10"), s.netWt},
        {QStringLiteral("T2"), s.vehicleNo},
        {QStringLiteral("T3"), s.supplierName},
        {QStringLiteral("T4"), s.buyerName},
        {QStringLiteral("T5"), s.itemName},
        {QStringLiteral("T6"), s.fromDate.toString(dmy)},
        {QStringLiteral("T7"), s.fromTime},
        {QStringLiteral("T8"), pending ? QString() : s.toDate.toString(dmy)},
        {QStringLiteral("T9"), pending ? QString() : s.toTime},
        {QStringLiteral("T10"), s.challanNo},
        {QStringLiteral("T11"), s.gatePassNo},
        {QStringLiteral("C1"), companyField(company, "CompanyName")},
        {QStringLiteral("C2"), companyField(company, "Address")},
        {QStringLiteral("C3"), companyField(company, "Address2")},
        {QStringLiteral("C4"), companyField(company, "City")},
        {QStringLiteral("C5"), companyField(company, "Phone")},
        {QStringLiteral("C6"), companyField(company, "Mobile")},
        {QStringLiteral("C7"), companyField(company, "Email")},
        {QStringLiteral("C8"), companyField(company, "TinNo")},
        {QStringLiteral("C9"), companyField(company, "CSTNo")},
        {QStringLiteral("C13"), companyField(company, "DealsIn")},
    };
}

QVector<Row> StagePrinting(Database& printing, Database& company, const PrintedSlip& slip) {
    const auto companyRow = FirstCompanyRow(company);
    if (!companyRow)
        throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."), QStringLiteral("Printing"));
    const Fields fields = PrintingFields(slip, companyRow);
    // Emptied and refilled together: a failed print leaves the previous row. Read back while
    // the write lock is held, so that no other desk's slip can take this one's place.
    Transaction tx(printing);
    printing.execute(QStringLiteral("DELETE FROM Printing"));
    printing.addRow(QStringLiteral("Printing"), fields);
    QVector<Row> staged = ReportRows(printing, QStringLiteral("Printing"));
    tx.commit();
    return staged;
}

PrintRoute ChooseRoute(const ProgramOptions& options) {
    if (options.userLayout)
        return options.classicalPrinting ? PrintRoute::FileByControl : PrintRoute::FileInViewer;
    return options.directToPrinter ? PrintRoute::BuiltInToPrinter : PrintRoute::BuiltInInViewer;
}

QVector<Row> ReportRows(Database& db, const QString& table) {
    if (!db.tableNames().contains(table, Qt::CaseInsensitive))
        throw RuntimeError(1, QStringLiteral("no such table: %1").arg(table), QStringLiteral("Report"));
    QVector<Row> rows;
    db.forEach(QStringLiteral("SELECT * FROM \"%1\"").arg(table), {}, [&](const Row& r) {
        rows.push_back(r);
        return true;
    });
    return rows;
}

void PrintSlipByRoute(const PrintedSlip& slip) {
    dbModule::OpenPrintingDatabase();
    // Every route prints these rows: Printing is shared by every desk on the program folder,
    // and read again it may already hold another desk's slip.
    const QVector<Row> staged = StagePrinting(dbModule::Printing(), dbModule::Company(), slip);
    switch (ChooseRoute(ReadOptions(dbModule::Company()))) {
    case PrintRoute::FileByControl: {
        // The user's layout through the window's own print path: printer or its own preview.
        const ReportLayout layout = LoadLayoutFile(ProgramPath(QStringLiteral("WeightSlip.rpt")));
        const auto again = FindOptions(dbModule::Company());
        if (again && again->directToPrinter)
            PrintReport(layout, staged);
        else
            ShowPrintPreviewDialog(layout, staged);
        break;
    }
    case PrintRoute::FileInViewer:
        modVoucherModify::ReportParam1 = QStringLiteral("WeightSlip.rpt");
        modVoucherModify::ReportParam2 = QStringLiteral("Printing");
        modVoucherModify::ReportId = modVoucherModify::kReportFile;
        ShowReportViewer(staged);
        break;
    case PrintRoute::BuiltInToPrinter:
        PrintReport(BuiltInSlipLayout(), staged);
        break;
    case PrintRoute::BuiltInInViewer:
        modVoucherModify::ReportId = modVoucherModify::kBuiltInSlip;
        ShowReportViewer(staged);
        break;
    }
}

}  // namespace tolvane
