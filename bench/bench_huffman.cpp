// Speed of the backup coder against zlib's Huffman-only deflate and inflate on the same data:
// a company database grown to about 64 MiB (plain, and encrypted as a backup snapshot is),
// and a text file. Everything is generated deterministically.
//
//   bench_huffman [MiB of database, default 64]

#include "bench/benchutil.h"
#include "datacare/clshuffman.h"

#include <sqlcipher/sqlite3.h>
#include <zlib.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::secondsOf;

// Ends the whole run with status 1 on any setup or round-trip failure. A run therefore either
// prints all three reports or stops with one message.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_huffman: %s\n", what);
    std::exit(1);
}

void exec(sqlite3* db, const QString& sql) {
    char* msg = nullptr;
    // On an error, sqlite3_exec hands back its own message in msg; the generic text is used only
    // when it gives none.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK)
        fail(msg ? msg : "sqlite error");
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail("cannot read a generated file");
    return f.readAll();
}

// The company schema with weigh slips added until the file reaches the wanted size.
void growCompanyDatabase(const QString& path, qint64 bytes) {
    // TOLVANE_COMPANY_SQL is a macro that must name the company schema file at build time. The
    // schema is run as one script before any slip is added.
    QFile schema(QStringLiteral(TOLVANE_COMPANY_SQL));
    if (!schema.open(QIODevice::ReadOnly)) fail("cannot read the company schema");
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) fail("cannot create database");
    // No journal and no syncing make generation fast; the file only lives in a temporary folder.
    exec(db, QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"));
    exec(db, QString::fromUtf8(schema.readAll()));

    const char* suppliers[] = {"Shree Ganesh Traders",   "Patil Agro",       "Kisan Sahakari Sangh",
                               "Maharashtra Cotton Co.", "Om Sai Transport", "Deshmukh Brothers",
                               "Jai Hind Oil Mills",     "Sunrise Pulses",   "Balaji Sugar Works",
                               "Green Valley Farms"};
    const char* items[] = {"Soyabean", "Cotton", "Wheat", "Jowar",     "Sugarcane",
                           "Tur Dal",  "Maize",  "Onion", "Groundnut", "Scrap Iron"};
    const char* states[] = {"MH12", "MH14", "MH42", "MH16", "KA25", "GJ05"};
    sqlite3_stmt* st = nullptr;
    const char* insert =
        "INSERT INTO Voucher (VoucherID, TransactionType, OT1, GrossTare, VchNo, FromDate, "
        "ToDate, FromTime, ToTime, GrossWt, TareWt, BagsWt, NetWt, VehicleNo, SupplierName, "
        "Bags, WPB, ItemName, BuyerName, FirstCharges, SecondCharges, PurchaseBillNo, GRRRNo, "
        "\"Date\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    // Prepared once and reset after every row, so the 24 parameters are simply rebound for each
    // slip.
    if (sqlite3_prepare_v2(db, insert, -1, &st, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
    // A fixed seed makes each run generate the same database.
    Rng rng{0x243F6A8885A308D3ULL};
    exec(db, QStringLiteral("BEGIN"));
    auto text = [&](int i, const QByteArray& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes. That matters because the dates, times,
        // vehicle numbers and the QByteArrays built from literals are temporaries, gone once text
        // returns.
        sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    for (qint64 id = 1;; ++id) {
        // Rows go in batches of 5000 per transaction, and the size is only checked at each commit.
        // The file therefore ends at, or up to one batch past, the wanted size.
        if (id % 5000 == 0) {
            exec(db, QStringLiteral("COMMIT"));
            if (QFile(path).size() >= bytes) break;
            exec(db, QStringLiteral("BEGIN"));
        }
        // Sixty slips per day, with 28-day months and 12-month years of 336 days, so every
        // generated date is valid. For example, id 20000 gives day 333, which is year offset 0,
        // month 333 / 28 % 12 + 1 = 12 and day 333 % 28 + 1 = 26.
        const int day = int(id / 60);
        const QByteArray date = QStringLiteral("%1-%2-%3")
                                    .arg(2015 + day / 336)
                                    .arg(day / 28 % 12 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(day % 28 + 1, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        const double gross = 8000 + rng.below(30000), tare = 4000 + rng.below(6000);
        const int bags = rng.below(400), wpb = rng.below(2) ? 50 : 100;
        const QByteArray vehicle = QStringLiteral("%1%2%3%4")
                                       .arg(QLatin1String(states[rng.below(6)]))
                                       .arg(QChar('A' + rng.below(26)))
                                       .arg(QChar('A' + rng.below(26)))
                                       .arg(rng.below(10000), 4, 10, QLatin1Char('0'))
                                       .toLatin1();
        const QByteArray time = QStringLiteral("%1:%2 %3")
                                    .arg(rng.below(12) + 1, 2, 10, QLatin1Char('0'))
                                    .arg(rng.below(60), 2, 10, QLatin1Char('0'))
                                    .arg(rng.below(2) ? QStringLiteral("AM") : QStringLiteral("PM"))
                                    .toLatin1();
        sqlite3_bind_int64(st, 1, id);
        text(2, "Weight Slip");
        text(3, rng.below(4) ? "Auto" : "Manual");
        text(4, rng.below(2) ? "Gross" : "Tare");
        sqlite3_bind_int64(st, 5, id);
        text(6, date);
        text(7, date);
        text(8, time);
        text(9, time);
        sqlite3_bind_double(st, 10, gross);
        sqlite3_bind_double(st, 11, tare);
        // Bags weigh 0.2 each, and net is gross minus tare minus that bags weight, so the figures
        // in a row agree.
        sqlite3_bind_double(st, 12, bags * 0.2);
        sqlite3_bind_double(st, 13, gross - tare - bags * 0.2);
        text(14, vehicle);
        text(15, suppliers[rng.below(10)]);
        sqlite3_bind_double(st, 16, bags);
        sqlite3_bind_double(st, 17, wpb);
        text(18, items[rng.below(10)]);
        text(19, suppliers[rng.below(10)]);
        sqlite3_bind_double(st, 20, 50 * (1 + rng.below(4)));
        sqlite3_bind_double(st, 21, rng.below(3) ? 0 : 50);
        text(22, QByteArray::number(rng.below(100000)));
        text(23, QByteArray::number(rng.below(100000)));
        text(24, date);
        if (sqlite3_step(st) != SQLITE_DONE) fail(sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // What a backup really codes: the database as an encrypted snapshot.
    exec(db, QStringLiteral("ATTACH DATABASE '%1' AS snap KEY 'quoxfernal'; "
                            "SELECT sqlcipher_export('snap'); DETACH DATABASE snap;")
                 .arg(path + QStringLiteral(".enc")));
    sqlite3_close(db);
}

// English-like text: words of a made-up vocabulary drawn by Zipf's law, in sentences and lines.
QByteArray makeText(qint64 bytes) {
    Rng rng{0x9E3779B97F4A7C15ULL};
    const char* syllables[] = {"the", "an", "re",  "con",  "ing", "tion", "er",  "in", "to", "ar",
                               "en",  "al", "ver", "ment", "pro", "de",   "com", "or", "is", "at"};
    std::vector<QByteArray> words;
    std::vector<double> cumulative;
    double sum = 0;
    // A vocabulary of 3000 words of one to three syllables, where word i gets weight 1/(i+1). The
    // running sums are kept so a word can be drawn by binary search.
    for (int i = 0; i < 3000; ++i) {
        QByteArray w;
        for (int k = 0, n = 1 + rng.below(3); k < n; ++k) w += syllables[rng.below(20)];
        words.push_back(w);
        sum += 1.0 / (i + 1);
        cumulative.push_back(sum);
    }
    QByteArray out;
    out.reserve(bytes + 64);
    int column = 0;
    bool capital = true;
    while (out.size() < bytes) {
        // The top 53 bits of a draw make a double in [0, 1), which is scaled by the total weight.
        // lower_bound then finds the first word whose running sum reaches it. The first word is
        // thus drawn twice as often as the second and three times as often as the third.
        const double r = double(rng.next() >> 11) / double(1ULL << 53) * sum;
        QByteArray w = words[size_t(std::lower_bound(cumulative.begin(), cumulative.end(), r) -
                                    cumulative.begin())];
        if (capital) w[0] = char(std::toupper(w[0]));
        capital = false;
        out += w;
        column += int(w.size());
        const int p = rng.below(100);
        // Of the 100 outcomes, 0 to 6 end a sentence and capitalise the next word, and 7 to 11 add
        // a comma.
        if (p < 7) {
            out += '.';
            capital = true;
        } else if (p < 12) {
            out += ',';
        }
        // A line breaks once it passes 72 columns; otherwise a space separates the words.
        if (column > 72) {
            out += '\n';
            column = 0;
        } else {
            out += ' ';
            ++column;
        }
    }
    // The last word can overshoot, so the text is cut back to exactly the size asked for.
    out.truncate(bytes);
    return out;
}

struct Result {
    // Both times start huge so that the first round's std::min always replaces them; only the
    // fastest round is kept.
    double encodeSeconds = 1e9, decodeSeconds = 1e9;
    qint64 packed = 0;
};

Result benchOurs(const QByteArray& input, int rounds) {
    Result r;
    clsHuffman h;
    for (int i = 0; i < rounds; ++i) {
        // Detached so the coder's in-place rewrite works on its own copy, while input stays intact
        // for the comparison below.
        QByteArray data = input;
        data.detach();
        r.encodeSeconds =
            std::min(r.encodeSeconds, secondsOf([&] { h.EncodeByte(data, data.size()); }));
        // Encoding leaves the coded bytes in data, so its size at this point is the coded size.
        r.packed = data.size();
        r.decodeSeconds =
            std::min(r.decodeSeconds, secondsOf([&] { h.DecodeByte(data, data.size()); }));
        // Decoding must restore the exact input, or the timings mean nothing.
        if (data != input) fail("the coder did not give its input back");
    }
    return r;
}

// zlib gets a fresh output buffer for every run, as the coder makes one for its result:
// the first writes to new memory cost the same page faults on both sides.
Result benchZlib(const QByteArray& input, int rounds) {
    Result r;
    // compressBound is the largest deflate can produce, so one deflate call with Z_FINISH always
    // has room to finish.
    const uLong bound = compressBound(uLong(input.size()));
    std::unique_ptr<Bytef[]> packed;
    for (int i = 0; i < rounds; ++i) {
        z_stream z{};
        r.encodeSeconds =
            std::min(r.encodeSeconds, secondsOf([&] {
                         packed.reset(new Bytef[bound]);
                         // Window bits 15, memory level 8, and Z_HUFFMAN_ONLY, which turns off
                         // string matching. zlib then only entropy codes, as the coder measured
                         // against it does.
                         if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8,
                                          Z_HUFFMAN_ONLY) != Z_OK)
                             fail("deflateInit2");
                         z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
                         z.avail_in = uInt(input.size());
                         z.next_out = packed.get();
                         z.avail_out = uInt(bound);
                         if (deflate(&z, Z_FINISH) != Z_STREAM_END) fail("deflate");
                         r.packed = qint64(z.total_out);
                         deflateEnd(&z);
                     }));
        // The stream is cleared before inflating, since deflateEnd has released its state.
        z = z_stream{};
        std::unique_ptr<Bytef[]> unpacked;
        r.decodeSeconds = std::min(r.decodeSeconds, secondsOf([&] {
                                       // The output is exactly the input size: inflate must reach
                                       // Z_STREAM_END within that room.
                                       unpacked.reset(new Bytef[size_t(input.size())]);
                                       if (inflateInit2(&z, 15) != Z_OK) fail("inflateInit2");
                                       z.next_in = packed.get();
                                       z.avail_in = uInt(r.packed);
                                       z.next_out = unpacked.get();
                                       z.avail_out = uInt(input.size());
                                       if (inflate(&z, Z_FINISH) != Z_STREAM_END) fail("inflate");
                                       inflateEnd(&z);
                                   }));
        if (std::memcmp(unpacked.get(), input.constData(), size_t(input.size())) != 0)
            fail("zlib did not give its input back");
    }
    return r;
}

void report(const char* name, const QByteArray& input, int rounds) {
    const Result ours = benchOurs(input, rounds);
    const Result zlib = benchZlib(input, rounds);
    // Megabytes here are 10^6 bytes. A 64 MiB file is 67.1 MB, and encoding it in 0.2 s would
    // print 336 MB/s.
    const double mb = double(input.size()) / 1e6;
    std::printf("%-30s %8.1f MB   size: ours %5.1f%%  zlib %5.1f%%\n", name, mb,
                100.0 * double(ours.packed) / double(input.size()),
                100.0 * double(zlib.packed) / double(input.size()));
    // The ratio divides zlib's time by ours, so a value above 1 means ours was faster.
    std::printf("  encode  ours %7.0f MB/s   zlib %7.0f MB/s   ours/zlib %5.2f\n",
                mb / ours.encodeSeconds, mb / zlib.encodeSeconds,
                zlib.encodeSeconds / ours.encodeSeconds);
    std::printf("  decode  ours %7.0f MB/s   zlib %7.0f MB/s   ours/zlib %5.2f\n",
                mb / ours.decodeSeconds, mb / zlib.decodeSeconds,
                zlib.decodeSeconds / ours.decodeSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and that is raised to 1 MiB.
    const qint64 mib = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    QTemporaryDir dir;
    if (!dir.isValid()) fail("no temporary folder");
    const QString db = dir.filePath(QStringLiteral("Bookwell12.mdb"));
    std::printf("generating a %lld MiB company database and a text file...\n", (long long)mib);
    std::fflush(stdout);
    // MiB to bytes: 64 << 20 = 67108864.
    growCompanyDatabase(db, mib << 20);
    const QByteArray plain = readFile(db);
    const QByteArray encrypted = readFile(db + QStringLiteral(".enc"));
    // The text is a fixed 16 MiB, whatever database size was asked for.
    const QByteArray text = makeText(qint64(16) << 20);

    const int rounds = 3;  // the best of three runs counts
    report("company database (plain)", plain, rounds);
    report("company database (encrypted)", encrypted, rounds);
    report("text", text, rounds);
    return 0;
}
