// A day of slips with half-cent charges gives the same money everywhere: on each printed slip
// (and in the row every slip layout prints from), in the statement's rows and totals, in the
// exported workbook and in the daily summary's text.
#include "core/modvouchermodify.h"
#include "shell/dailysummary.h"
#include "slips/frmmilkpurchaseregister.h"
#include "tests/slips/fakexdgopen.h"
#include "tests/slips/storedslips.h"
#include "tests/slips/xlsxreader.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>

using namespace tolvane;
using namespace slipfixture;

namespace {

// Money as written, "1000000.01", in cents.
qint64 centsOf(const QString& amount) {
    static const QRegularExpression form("^(\\d+)\\.(\\d\\d)$");
    const QRegularExpressionMatch m = form.match(amount);
    if (!m.hasMatch()) qFatal("no amount: %s", qPrintable(amount));
    return m.captured(1).toLongLong() * 100 + m.captured(2).toLongLong();
}

// The first charges, second charges and total charges a printed slip shows.
QStringList printedCharges(const QString& pdfText) {
    static const QRegularExpression charges(
        "1st\\s+(\\S+)\\s+2nd\\s+(\\S+).*Total Charges\\s*:\\s*(\\S+)",
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = charges.match(pdfText);
    if (!m.hasMatch()) return {};
    return {m.captured(1), m.captured(2), m.captured(3)};
}

}  // namespace

class tst_DayOfCharges : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void sameMoneyEverywhere_data() {
        QTest::addColumn<QStringList>("slips");    // "first second": the stored charges
        QTest::addColumn<int>("copies");           // slips of each kind in the day
        QTest::addColumn<QStringList>("printed");  // "first second total", per kind of slip
        QTest::addColumn<QStringList>("totals");   // the statement's three charge totals
        QTest::addColumn<QString>("summary");
        QTest::newRow("half cents")
            << QStringList{"2.675 1.005", "999999.995 100.125", "100.125 2.675", "1.005 999999.995"}
            << 1
            << QStringList{"2.68 1.01 3.69", "1000000.00 100.13 1000100.13", "100.13 2.68 102.81",
                           "1.01 1000000.00 1000001.01"}
            << QStringList{"1000103.82", "1000103.82", "2000207.64"}
            << "No. of Slips= 4 Total First Charges = 1000103.82 Total second charge = 1000103.82 "
               "NET TOTAL = 2000207.64";
        // Summed as stored, the day's first charges would be 1.61 short of the slips handed out.
        QTest::newRow("a day of 2.675")
            << QStringList{"2.675 0"} << 322 << QStringList{"2.68 0.00 2.68"}
            << QStringList{"862.96", "0.00", "862.96"}
            << "No. of Slips= 322 Total First Charges = 862.96 Total "
               "second charge = 0 NET TOTAL = 862.96";
    }
    void sameMoneyEverywhere() {
        QFETCH(QStringList, slips);
        QFETCH(int, copies);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, totals);
        QFETCH(QString, summary);
        Env env;
        test::DocumentsFolder documents;
        FakeXdgOpen desktop(0);
        const QDate today = env.clock.now().date();
        // Stored before charges were kept to cents, and so kept as they are.
        qint64 id = 0;
        for (int copy = 0; copy < copies; ++copy)
            for (const QString& charges : slips) {
                ++id;
                Fields slip = storedSlip(id, "Auto", id);
                setField(slip, "FromDate", today);
                setField(slip, "ToDate", today);
                setField(slip, "FirstCharges", charges.section(' ', 0, 0).toDouble());
                setField(slip, "SecondCharges", charges.section(' ', 1, 1).toDouble());
                addVoucher(env.db(), slip);
            }

        // Each kind of slip printed from its window: the paper and the row every layout prints.
        qint64 paper[3] = {};
        QList<QStringList> onPaper;
        for (int kind = 0; kind < slips.size(); ++kind) {
            auto w = openWindow(kAuto);
            QVERIFY(w->ModifyFields(double(kind + 1)));
            click(button(w.get(), "cmdPrint"));
            QCOMPARE(env.prompts.asked().size(), 0);
            const QStringList amounts = printedCharges(test::PdfText(env.printedPdf()));
            QCOMPARE(amounts, printed[kind].split(' '));
            const Row staged = dbModule::Printing().query("SELECT * FROM Printing").current();
            for (int i = 0; i < 3; ++i) {
                const char* field = i == 0 ? "N5" : i == 1 ? "N6" : "N9";
                QCOMPARE(staged.number(field), CentsAmount(centsOf(amounts[i])));
                paper[i] += copies * centsOf(amounts[i]);
            }
            onPaper << amounts;
        }

        // The statement of the day: each row as its slip, the totals the sums of the slips.
        auto statement = std::make_unique<frmMilkPurchaseRegister>();
        statement->show();
        statement->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(statement.get()));
        const QAbstractItemModel* list = child<QTableView>(statement.get(), "lv1")->model();
        QTRY_COMPARE(list->rowCount(), int(id));
        for (int r = 0; r < list->rowCount(); ++r) {
            const QStringList& slip = onPaper[r % slips.size()];
            QCOMPARE(list->index(r, colFirstCharges).data().toString(), slip[0]);
            QCOMPARE(list->index(r, colSecondCharges).data().toString(), slip[1]);
        }
        const QStringList shown = {box(statement.get(), "txtV7")->text(),
                                   box(statement.get(), "txtV8")->text(),
                                   box(statement.get(), "txtV9")->text()};
        QCOMPARE(shown, totals);
        QCOMPARE(shown,
                 (QStringList{CentsText(paper[0]), CentsText(paper[1]), CentsText(paper[2])}));

        // The workbook holds the amounts of the slips as numbers.
        click(button(statement.get(), "cmdPrint"));
        QTRY_VERIFY(!desktop.asked().isEmpty());
        QTRY_VERIFY(qApp->findChildren<QProcess*>().isEmpty());  // the opener has answered
        const xlsx::Workbook wb = xlsx::read(desktop.asked());
        QVERIFY2(wb.error.isEmpty(), qPrintable(wb.error));
        for (int r = 0; r < list->rowCount(); ++r) {
            const QStringList& slip = onPaper[r % slips.size()];
            for (int c : {colFirstCharges, colSecondCharges}) {
                const xlsx::Cell* cell = wb.cell(xlsx::ref(c, r + 4));
                QVERIFY(cell);
                QCOMPARE(cell->value.toDouble(), CentsAmount(centsOf(slip[c - colFirstCharges])));
                QCOMPARE(wb.formatOf(*cell).numberFormat, QString("0.00"));
            }
        }

        // The day's summary says the same.
        QCOMPARE(SummaryMessage(QueryDayTotals(env.db(), today)), summary);
    }
};

QTEST_MAIN(tst_DayOfCharges)
#include "tst_dayofcharges.moc"
