// A second program saving weigh slips, for the tests of two programs on one database file:
//
//   slipsaver DATABASE COUNT MARK [proposed]
//
// Saves COUNT slips through the slip store, one save each, their vehicle numbers MARK-1 to
// MARK-COUNT. The slip number is taken inside the save, as a window does when the slip is
// begun and saved at once; with "proposed" it is taken before the save, as when a slip is
// begun and saved later, and the save keeps it only while it is free. The saves are made by
// the delivered ADMIN (number 1), logged in. Exits 0 when every save succeeded; the first
// failure is printed and ends it with 1.
#include "core/database.h"
#include "core/modvouchermodify.h"
#include "core/settings.h"
#include "slips/slipstore.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tolvane;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4 && !(argc == 5 && qstrcmp(argv[4], "proposed") == 0)) {
        std::fprintf(stderr, "usage: slipsaver DATABASE COUNT MARK [proposed]\n");
        return 2;
    }
    const bool proposed = argc == 5;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = QByteArray(argv[2]).toInt();
    const QString mark = QString::fromLocal8Bit(argv[3]);
    try {
        auto db = Database::open(path, DatabasePassword());
        const auto admin = db->firstRow(QStringLiteral("SELECT * FROM Users WHERE UserID = 1"));
        if (!admin) throw RuntimeError(3021, QStringLiteral("No user 1 to save slips as."));
        modVoucherModify::LogIn(*admin);
        SlipStore store(*db);
        SlipRecord slip;
        slip.slipType = QStringLiteral("Auto");
        slip.grossTare = QStringLiteral("Gross");
        slip.fromDate = QDate(2026, 12, 12);
        slip.fromTime = QStringLiteral("09:15 AM");
        slip.grossWt = 18250;
        slip.supplierName = QStringLiteral("Gill Traders");
        slip.itemName = QStringLiteral("Wheat");
        for (int i = 1; i <= count; ++i) {
            slip.vehicleNo = mark + QLatin1Char('-') + QString::number(i);
            if (proposed) {
                slip.vchNo = double(store.nextSlipNo().number.value());
                store.addProposedSlip(slip);
                continue;
            }
            Transaction save(*db);
            slip.vchNo = double(store.nextSlipNo().number.value());
            store.addSlip(slip);
            save.commit();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
