// A second program printing slips, for the tests of two desks printing at once:
//
//   slipstager PROGRAMFOLDER COUNT MARK
//
// Stages COUNT slips, their vehicle numbers MARK-1 to MARK-COUNT, in the printing database of
// the program folder, each as a print does, and checks that the rows each staging gives its
// report are that slip alone. Exits 0 when all were; otherwise prints how many were not (and
// the first) and exits 1.
#include "core/database.h"
#include "core/settings.h"
#include "slips/report/slipprinting.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace tolvane;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: slipstager PROGRAMFOLDER COUNT MARK\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = QByteArray(argv[2]).toInt();
    const QString mark = QString::fromLocal8Bit(argv[3]);
    try {
        auto printing = Database::open(folder.filePath(QString::fromLatin1(kPrintingDbFile)));
        auto company = Database::open(folder.filePath(QString::fromLatin1(kCompanyDbFile)),
                                      DatabasePassword());
        PrintedSlip slip;
        slip.grossTare = QStringLiteral("Gross");
        slip.grossWt = 18250;
        slip.fromDate = QDate(2026, 12, 12);
        int wrong = 0;
        QString first;
        for (int i = 1; i <= count; ++i) {
            slip.vchNo = QString::number(i);
            slip.vehicleNo = mark + QLatin1Char('-') + QString::number(i);
            const QVector<Row> rows = StagePrinting(*printing, *company, slip);
            if (rows.size() == 1 && rows.first().text(QStringLiteral("T2")) == slip.vehicleNo)
                continue;
            if (++wrong == 1)
                first = QStringLiteral("%1 printed %2")
                            .arg(slip.vehicleNo, rows.isEmpty()
                                                     ? QStringLiteral("nothing")
                                                     : rows.first().text(QStringLiteral("T2")));
        }
        if (wrong > 0) {
            std::fprintf(stderr, "%d of %d prints had another slip; first: %s\n", wrong, count,
                         qPrintable(first));
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
