// A second program starting day after day, for the tests of two desks starting on the same
// day:
//
//   backuptaker FIRSTDAY DAYS
//
// Takes the start-up backup of the company database of the program folder (TOLVANE_HOME) as a
// start on each of DAYS days from FIRSTDAY (yyyy-MM-dd) on, one after the other. Exits 0 when
// no start had anything to report; otherwise prints what the first such start would have said
// and exits 1.
#include "core/database.h"
#include "core/settings.h"
#include "datacare/clshuffman.h"
#include "shell/autobackup.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tolvane;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: backuptaker FIRSTDAY DAYS\n");
        return 2;
    }
    const QDate first = QDate::fromString(QString::fromLatin1(argv[1]), Qt::ISODate);
    const int days = QByteArray(argv[2]).toInt();
    try {
        auto db =
            Database::open(ProgramPath(QString::fromLatin1(kCompanyDbFile)), DatabasePassword());
        clsHuffman coder;
        for (int d = 0; d < days; ++d) {
            const AutoBackupResult result = TakeAutoBackup(*db, coder, first.addDays(d));
            const auto& said = result.fileError ? result.fileError : result.coderError;
            if (!said) continue;
            std::fprintf(stderr, "%s: %s\n", qPrintable(first.addDays(d).toString(Qt::ISODate)),
                         qPrintable(said->description()));
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
