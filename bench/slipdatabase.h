#pragma once

#include <QString>
#include <QStringList>

class QTemporaryDir;
struct sqlite3;

namespace bench {

// The key the benchmarks' company databases are encrypted with: the delivered one.
inline constexpr const char* kBenchKey = "quoxfernal";

// Opens a company database with the key; ends the benchmark when it cannot.
sqlite3* OpenKeyed(const QString& path);

// The program folder of a benchmark on a company database of weigh slips, from its options:
// --rows N (a million unless given) and --db FOLDER, where the database is kept for the next
// run (else in `temp`); anything else ends the benchmark with its usage. FOLDER/Bookwell12.mdb
// is a copy of the delivered company database with N weigh slips as the program writes them,
// about 900 a day from 2022-01-01 to 2024-12-31, generated deterministically; one already
// there with N slips is reused. The program is pointed at the folder and the key.
struct SlipBench {
    qint64 rows = 1000000;
    QString folder;
    QString path;  // the company database
};
SlipBench SlipBenchHome(const QStringList& arguments, const QTemporaryDir& temp);

}  // namespace bench
