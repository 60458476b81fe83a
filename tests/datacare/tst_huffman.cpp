/*
 * Tests clsHuffman's byte, string and file coding against exact streams, progress sequences and
 * error numbers. Helpers build inputs and hand-made streams: fromCounts lays out bytes with chosen
 * counts, optimalBits gives the least bit total, and coded and table assemble a header and a code
 * table byte by byte. The data-driven slots compare small streams exactly and check round trips
 * over many sizes and alphabets. They check that the stored code lengths are optimal and fill a
 * whole code tree, and they feed the decoder truncated, corrupt and oversized tables. The last
 * slots cover file coding: errors shown through ScriptedPrompter, the stream written on success,
 * and restoring an open database from a backup.
 */
#include "core/database.h"
#include "core/runtimeerror.h"
#include "core/settings.h"
#include "datacare/clshuffman.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <queue>
#include <random>
#include <vector>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Lets the expected streams be written as hex literals.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Encodes data in place over its whole length and returns each Progress value in the order it was
// emitted.
QList<int> encodeRecording(QByteArray& data) {
    clsHuffman h;
    QList<int> seen;
    // Changing the value must not disturb the coder's own bookkeeping.
    QObject::connect(&h, &clsHuffman::Progress, [&](int& p) {
        seen << p;
        p = -1;
    });
    h.EncodeByte(data, data.size());
    return seen;
}

// Decodes data in place over its whole length; like encodeRecording, it overwrites every value
// with -1 after recording it.
QList<int> decodeRecording(QByteArray& data) {
    clsHuffman h;
    QList<int> seen;
    QObject::connect(&h, &clsHuffman::Progress, [&](int& p) {
        seen << p;
        p = -1;
    });
    h.DecodeByte(data, data.size());
    return seen;
}

// data is taken by value, so the caller's array stays as it was and the coded copy is returned.
QByteArray encoded(QByteArray data) {
    clsHuffman h;
    h.EncodeByte(data, data.size());
    return data;
}

// Runs body and returns the error it raised (number 0 when it raised none).
RuntimeError raised(const std::function<void()>& body) {
    try {
        body();
    } catch (const RuntimeError& e) {
        return e;
    }
    // Number 0 marks a body that returned normally; decodeEdges expects 0 for the rows that pass.
    return RuntimeError(0, {});
}

// Bytes with the given count of each value, in a fixed shuffled order.
QByteArray fromCounts(const std::vector<quint64>& counts, quint64 seed) {
    QByteArray out;
    // First lays out counts[v] copies of each value v in ascending order.
    for (size_t v = 0; v < counts.size(); ++v) out.append(qsizetype(counts[v]), char(v));
    std::mt19937_64 rng(seed);
    // Shuffles from the back, swapping each place with one at or before it; the fixed seed keeps
    // each row the same between runs.
    for (qsizetype i = out.size() - 1; i > 0; --i)
        std::swap(out[i], out[qsizetype(rng() % quint64(i + 1))]);
    return out;
}

// The least total number of bits any prefix code can give these counts.
quint64 optimalBits(const std::vector<quint64>& counts) {
    // A min-heap, so each step merges the two lightest weights.
    std::priority_queue<quint64, std::vector<quint64>, std::greater<>> q;
    for (quint64 c : counts)
        if (c) q.push(c);
    // With fewer than two nonzero counts no bits are needed, which matches roundTrip, where such
    // input is stored rather than coded.
    if (q.size() < 2) return 0;
    quint64 total = 0;
    // Each merge adds its weight once for every extra bit below it. Example: counts {1,1,2} merge
    // 1+1 (total 2) and then 2+2 (total 6), which equals lengths 2,2,1 times counts 1,1,2.
    while (q.size() > 1) {
        const quint64 a = q.top();
        q.pop();
        const quint64 b = q.top();
        q.pop();
        total += a + b;
        q.push(a + b);
    }
    return total;
}

// The descriptions the decoder is expected to give for a bad identification and a bad checksum.
const QString kIdentification = QStringLiteral(
    "The data either was not compressed with HE3 or is corrupt (identification string not found)");
const QString kChecksum =
    QStringLiteral("The data might be corrupted (checksum did not match expected value)");

// Lays out a stream header: four identification bytes, the checksum byte at place 4, the in-memory
// bytes of n at places 5 to 8, and those of pairs at 9 and 10. The table and data follow from
// place 11, the same offsets roundTrip reads.
QByteArray coded(quint8 checksum, qint32 n, const QByteArray& rest, qint16 pairs) {
    QByteArray s("HE3\r", 4);
    s.append(char(checksum));
    s.append(reinterpret_cast<const char*>(&n), 4);
    s.append(reinterpret_cast<const char*>(&pairs), 2);
    return s + rest;
}

// A table whose codes are {v: bits} given as strings of '0' and '1', first bit first.
QByteArray table(const std::vector<std::pair<int, QByteArray>>& codes) {
    QByteArray out;
    // Each code first becomes a pair: its value byte, then its length in bits.
    for (const auto& [v, bits] : codes) out.append(char(v)).append(char(bits.size()));
    QByteArray packed;
    // Code bits are packed least significant bit first, with a new byte every 8 bits. Example: a
    // "0" and b "01" give bits 0,0,1, so only bit 2 is set and the packed byte is 0x04.
    int bit = 0;
    for (const auto& c : codes)
        for (char b : c.second) {
            if (bit % 8 == 0) packed.append('\0');
            if (b == '1') packed[packed.size() - 1] = char(packed.back() | (1 << (bit % 8)));
            ++bit;
        }
    return out + packed;
}

}  // namespace

class tst_Huffman : public QObject {
    Q_OBJECT

private slots:
    void vectors_data() {
        // Each row gives an input, its exact coded stream and the Progress values of encoding and
        // decoding it.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<int>>("encodeProgress");
        QTest::addColumn<QList<int>>("decodeProgress");
        // The empty row and the single-value row expect no progress at all.
        QTest::newRow("empty") << QByteArray() << hex("4845300D") << QList<int>{} << QList<int>{};
        QTest::newRow("one value stored")
            << QByteArray("aaaa") << hex("4845300D61616161") << QList<int>{} << QList<int>{};
        QTest::newRow("ab grows but stays coded")
            << QByteArray("ab") << hex("4845330D03020000000200610162010202")
            << QList<int>{7, 12, 100} << QList<int>{89, 100};
        QTest::newRow("abc: c enters neither slot")
            << QByteArray("abc") << hex("4845330D600300000003006102620263010D0D")
            << QList<int>{7, 12, 100} << QList<int>{89, 100};
        // c is lighter than both slots, which weigh the same: it replaces the first.
        QTest::newRow("aabbc: tie between the slots")
            << QByteArray("aabbc")
            << hex("4845330D63050000000300610162026302"
                   "0E7C")
            << QList<int>{7, 12, 100} << QList<int>{89, 100};
        // c replaces the heavier first slot, d then the second one.
        QTest::newRow("aaabbcd: codes of three lengths")
            << QByteArray("aaabbcd")
            << hex("4845330D66070000000400610162026303640"
                   "3"
                   "4E01"
                   "F814")
            << QList<int>{7, 12, 100} << QList<int>{89, 100};
    }
    void vectors() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, stream);
        QFETCH(QList<int>, encodeProgress);
        QFETCH(QList<int>, decodeProgress);
        QByteArray data = input;
        // Comparing the hex with spaces makes a failed comparison show the stream byte by byte.
        QCOMPARE(encodeRecording(data), encodeProgress);
        QCOMPARE(data.toHex(' '), stream.toHex(' '));
        // Decodes the stream just produced, not the stored one, so the round trip rests on the
        // encoder's own output.
        QCOMPARE(decodeRecording(data), decodeProgress);
        QCOMPARE(data, input);
    }

    void strings() {
        clsHuffman h;
        // The text mixes characters above ASCII with a control character.
        const QString text = QStringLiteral("Gr\u00f6\u00dfe \u00ff\u0001 abc abc");
        const QString stream = h.EncodeString(text);
        QVERIFY(stream.startsWith(QStringLiteral("HE3\r")));
        QCOMPARE(h.DecodeString(stream), text);
        // toLatin1 turns each character into one byte, and the result matches the byte-level
        // stream of "abc".
        QCOMPARE(h.EncodeString(QStringLiteral("abc")).toLatin1(),
                 hex("4845330D600300000003006102620263010D0D"));
        // A stream with the stored identification gives back the rest of its text unchanged.
        QCOMPARE(h.DecodeString(QStringLiteral("HE0\rxyz")), QStringLiteral("xyz"));
    }

    // Only the leading ByteLen bytes are coded; a length beyond the array is refused.
    void byteLen() {
        clsHuffman h;
        QByteArray data("abcXYZ");
        h.EncodeByte(data, 3);
        QCOMPARE(data, hex("4845330D600300000003006102620263010D0D"));
        data.append("trailing");
        // The length passed leaves out the 8 appended bytes, so they are never read.
        h.DecodeByte(data, data.size() - 8);
        QCOMPARE(data, QByteArray("abc"));
        QByteArray shortArray("ab");
        // A length beyond the array is expected to raise 9 and leave the array untouched.
        QCOMPARE(raised([&] { h.EncodeByte(shortArray, 3); }).number(), 9L);
        QCOMPARE(shortArray, QByteArray("ab"));
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("input");
        // A fixed seed keeps the generated rows the same between runs.
        std::mt19937_64 rng(20240605);
        const int sizes[] = {1, 2, 3, 8, 9, 999, 1000, 1001, 10000, 10001, 65537, 300000};
        const int alphabets[] = {1, 2, 3, 17, 200, 255, 256};
        for (int size : sizes)
            for (int alphabet : alphabets) {
                QByteArray uniform(size, Qt::Uninitialized);
                QByteArray skewed(size, Qt::Uninitialized);
                // base shifts each alphabet to a run of values starting anywhere and wrapping past
                // 255.
                const int base = int(rng() % 256);
                for (int i = 0; i < size; ++i) {
                    uniform[i] = char((base + int(rng() % quint64(alphabet))) % 256);
                    // Geometric: each value half as likely as the one before.
                    int k = std::countr_zero(rng() | (quint64(1) << 62));
                    // OR-ing in bit 62 caps k at 62, so countr_zero never sees zero; k is 0 with
                    // probability one half.
                    skewed[i] = char((base + k % alphabet) % 256);
                }
                QTest::addRow("uniform %d of %d", size, alphabet) << uniform;
                QTest::addRow("skewed %d of %d", size, alphabet) << skewed;
            }
        // Fibonacci counts give the longest codes an input of their size can have.
        for (int values : {12, 24, 31}) {
            std::vector<quint64> counts(static_cast<size_t>(values));
            // The counts run 1, 1, 2, 3, 5 and onward.
            quint64 a = 1, b = 1;
            for (auto& c : counts) {
                c = a;
                a = std::exchange(b, a + b);
            }
            QTest::addRow("fibonacci %d values", values) << fromCounts(counts, quint64(values));
        }
        QByteArray all;
        // 256 values with equal counts, so every code is expected to be 8 bits long.
        for (int v = 0; v < 256; ++v) all.append(char(v));
        QTest::newRow("each value once") << all;
    }
    void roundTrip() {
        QFETCH(QByteArray, input);
        std::vector<quint64> counts(256);
        for (char c : input) ++counts[uchar(c)];
        // The number of values that occur at least once.
        const qsizetype distinct =
            std::count_if(counts.begin(), counts.end(), [](quint64 c) { return c; });

        QByteArray data = input;
        clsHuffman h;
        h.EncodeByte(data, data.size());
        if (distinct < 2) {
            // With fewer than two values present, the input is expected stored behind the four
            // identification bytes.
            QCOMPARE(data, QByteArray("HE0\r") + input);
        } else {
            // A Huffman code never needs more than 8 bits a byte, so these are always coded.
            QVERIFY(data.startsWith("HE3\r"));
            const uchar* s = reinterpret_cast<const uchar*>(data.constData());
            // The value count at place 5 and the pair count at place 9 are read as little-endian.
            QCOMPARE(qFromLittleEndian<qint32>(s + 5), qint32(input.size()));
            QCOMPARE(qsizetype(qFromLittleEndian<qint16>(s + 9)), distinct);
            quint64 lengthSum = 0, bits = 0;
            double kraft = 0;
            int previous = -1;
            for (qsizetype k = 0; k < distinct; ++k) {
                // The pairs start at place 11, two bytes each: the value, then its code length.
                const int v = s[11 + 2 * k], len = s[12 + 2 * k];
                // Values must rise strictly, so no value is listed twice.
                QVERIFY(v > previous);
                QVERIFY(counts[size_t(v)] > 0);
                QVERIFY(len >= 1);
                previous = v;
                lengthSum += quint64(len);
                bits += counts[size_t(v)] * quint64(len);
                // Adds 2 to the power of minus the length for each code; a sum of exactly 1 means
                // the codes fill the tree with no unused branch.
                kraft += std::ldexp(1.0, -len);
            }
            QCOMPARE(kraft, 1.0);
            // The coded bits must equal the least total any prefix code allows, so the lengths are
            // optimal.
            QCOMPARE(bits, optimalBits(counts));
            // The size is 11 header bytes, 2 per pair, the code bits and the data bits, each
            // rounded up to whole bytes. For "abc" the optimal lengths sum to 5 bits for both,
            // giving 11+6+1+1 = 19 bytes.
            QCOMPARE(data.size(),
                     qsizetype(11 + 2 * distinct + (lengthSum + 7) / 8 + (bits + 7) / 8));
        }
        h.DecodeByte(data, data.size());
        QCOMPARE(data.size(), input.size());
        QVERIFY(data == input);
    }

    void progress_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<int>>("encodeProgress");
        QTest::addColumn<QList<int>>("decodeProgress");
        // Every 20000-byte coded input is expected to give this encoding sequence.
        const QList<int> coded20000{1, 2, 3, 4, 5, 6, 7, 10, 12, 56, 100};
        QByteArray two(20000, 'x');
        // Two values with 1-bit codes: 11 header bytes, 4 pair bytes, 1 length byte and 20000/8 =
        // 2500 data bytes make the 2516 noted below.
        for (int i = 0; i < two.size(); i += 2) two[i] = 'y';
        // The coded stream is 2516 bytes: no data byte reaches place 10000.
        QTest::newRow("20000 bytes, 1-bit codes") << two << coded20000 << QList<int>{89, 94, 100};
        QByteArray spread(20000, Qt::Uninitialized);
        // 7 is odd, so i*7 mod 256 visits all 256 values in every 256 bytes. With 8-bit codes this
        // gives 11 + 512 + 256 + 20000 = 20779 bytes.
        for (int i = 0; i < spread.size(); ++i) spread[i] = char((i * 7) % 256);
        // 8-bit codes: a 20779-byte stream, whose places 10000 and 20000 hold data.
        QTest::newRow("20000 bytes, 8-bit codes")
            << spread << coded20000 << QList<int>{43, 86, 89, 94, 100};
        // 0.5, 2.5, 4.5 and 6.5 go to the even neighbour; a stored stream never reaches 100.
        QTest::newRow("14000 equal bytes")
            << QByteArray(14000, '\0') << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{};
        // A short coded input reports only 7, 12 and 100 when encoded, and 89 and 100 when
        // decoded.
        QTest::newRow("small coded input")
            << QByteArray("hello, world") << QList<int>{7, 12, 100} << QList<int>{89, 100};
    }
    void progress() {
        QFETCH(QByteArray, input);
        QFETCH(QList<int>, encodeProgress);
        QFETCH(QList<int>, decodeProgress);
        QByteArray data = input;
        QCOMPARE(encodeRecording(data), encodeProgress);
        QCOMPARE(decodeRecording(data), decodeProgress);
        QVERIFY(data == input);
    }

    // A large input is counted and coded by several threads: the same stream, and the
    // progress still passes every whole percentage.
    void largeInput_data() {
        QTest::addColumn<bool>("random");
        // Random bytes use all 256 values about equally, so every code is 8 bits long.
        QTest::newRow("random bytes: whole-byte codes") << true;
        QTest::newRow("text: codes of other lengths") << false;
    }
    void largeInput() {
        QFETCH(bool, random);
        // 130 MiB plus 12345 bytes; the last 8-byte block is only partly filled, and the inner
        // bound stops there.
        const qsizetype size = (qsizetype(130) << 20) + 12345;
        QByteArray input(size, Qt::Uninitialized);
        std::mt19937_64 rng(77);
        for (qsizetype i = 0; i < size; i += 8) {
            const quint64 v = rng();
            for (qsizetype k = 0; k < 8 && i + k < size; ++k)
                input[i + k] = random ? char(v >> (8 * k)) : char('a' + (v >> (8 * k)) % 23);
        }
        QByteArray data = input;
        QList<int> everyPercent;
        for (int p = 1; p <= 100; ++p) everyPercent << p;
        QCOMPARE(encodeRecording(data), everyPercent);
        QVERIFY(data.startsWith("HE3\r"));
        // 11 header bytes, 512 pair bytes, 256 bytes of 8-bit lengths and the data at one byte per
        // byte.
        if (random) QCOMPARE(data.size(), qsizetype(11 + 2 * 256 + 256 + size));
        clsHuffman h;
        h.DecodeByte(data, data.size());
        QVERIFY(data == input);
    }

    // The last value ends with the last bit of stream byte 10000, and bytes follow: the walk
    // stops there, before the progress of that byte would be raised (44).
    void progressStopsInsideTheBoundaryByte() {
        // Two values with 1-bit codes: 79872 bits fill 9984 bytes, and the 16 header and table
        // bytes make the stream exactly 10000.
        QByteArray input(79872, 'x');
        for (qsizetype i = 1; i < input.size(); i += 2) input[i] = 'y';
        QByteArray data = input;
        QCOMPARE(encodeRecording(data).last(), 100);
        QCOMPARE(data.size(), 10000);
        // The appended bytes make the length given to DecodeByte 20000 without adding any values.
        data.append(QByteArray(10000, '\xff'));
        QCOMPARE(decodeRecording(data), (QList<int>{89, 90, 92, 93, 95, 96, 97, 99, 100}));
        QVERIFY(data == input);
    }

    void decodeEdges_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<long>("error");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("description");
        const QByteArray abc = hex("4845330D600300000003006102620263010D0D");
        const long ours = clsHuffman::ErrorNumber;
        // Rows that must decode: error 0 and the expected bytes.
        auto ok = [](const char* name, const QByteArray& stream, const QByteArray& result) {
            QTest::newRow(name) << stream << result << 0L << QString() << QString();
        };
        // Rows that must fail; an empty source or description is not checked.
        auto fails = [](const char* name, const QByteArray& stream, long number,
                        const QString& source = {}, const QString& description = {}) {
            QTest::newRow(name) << stream << QByteArray() << number << source << description;
        };
        // Three bytes are fewer than the identification needs.
        fails("three bytes", QByteArray("HE0"), 9);
        fails("wrong identification", QByteArray("HE1\rabcdef"), ours,
              QStringLiteral("HuffmanDecode()"), kIdentification);
        fails("no carriage return", QByteArray("HE3\nabcdefghij"), ours,
              QStringLiteral("HuffmanDecode()"), kIdentification);
        fails("plain data", QByteArray("just some text"), ours, QStringLiteral("HuffmanDecode()"),
              kIdentification);
        QByteArray badSum = abc;
        // Flips one bit of the checksum byte at place 4.
        badSum[4] = char(badSum[4] ^ 1);
        fails("changed checksum", badSum, ours, QStringLiteral("clsHuffman.Decode()"), kChecksum);
        ok("stored, empty", QByteArray("HE0\r"), QByteArray());
        ok("trailing bytes ignored", abc + "more bytes", QByteArray("abc"));
        // 16 values of 1-bit codes in two bytes; without its last byte the xor still matches.
        const QByteArray ab8 = encoded(QByteArray("abababababababab"));
        // 11 header bytes, 4 pair bytes, 1 length byte and 2 data bytes make 18.
        QCOMPARE(ab8.size(), 17 + 1);
        fails("short stream with a matching checksum", ab8.left(ab8.size() - 1), ours,
              QStringLiteral("clsHuffman.Decode()"), kChecksum);
        fails("short stream", abc.left(abc.size() - 1), ours, QStringLiteral("clsHuffman.Decode()"),
              kChecksum);
        // A 10-byte cut ends inside the pair count.
        fails("cut in the header", abc.left(10), 9);
        // A 14-byte cut ends in the middle of the second pair.
        fails("cut in the pairs", abc.left(14), 9);
        // 11 + 6 bytes hold all three pairs but none of the code bits.
        fails("cut in the code table", abc.left(11 + 6), 9);
        // Zero values and zero pairs with checksum 0 decode to an empty array.
        ok("no values", coded(0, 0, {}, 0), QByteArray());
        fails("no values, checksum not 0", coded(7, 0, {}, 0), ours,
              QStringLiteral("clsHuffman.Decode()"), kChecksum);
        // A negative value count is expected to raise 9.
        fails("negative length", coded(0, -1, table({{'a', "0"}, {'b', "1"}}) + "\x02", 2), 9);
        // 'a' = 0 is the only code: bit 1 leads nowhere, unless the values end before it.
        const QByteArray onlyA = table({{'a', "0"}}) + hex("02");
        // Two values are wanted, and the second starts with bit 1, which has no code.
        fails("missing child", coded(0, 2, onlyA, 1), 9);
        // Only one value is read, so the bit that has no code is never reached; the checksum is
        // that value, 'a'.
        ok("stops at n inside a byte", coded('a', 1, onlyA, 1), QByteArray("a"));
        // Zero pairs leave no code tree, so a wanted value cannot be read.
        fails("no codes at all", coded(0, 1, QByteArray("\xff"), 0), 9);
        // A code that is a prefix of another ends the walk there; later pairs override earlier.
        ok("prefix code", coded(0, 2, table({{'a', "0"}, {'b', "01"}}) + hex("00"), 2),
           QByteArray("aa"));
        ok("repeated pair",
           coded('b', 1,
                 QByteArray("a\x05"
                            "b\x01"
                            "a\x01") +
                     hex("02") + hex("01"),
                 3),
           QByteArray("b"));
        // Two 255-bit codes and one 2-bit code make 512 nodes; one more code needs a 513th.
        const QByteArray zeros(255, '0'), ones(255, '1');
        // Data byte 1 gives bits 1 then 0, the code of value 2, which is also the checksum.
        ok("512 nodes", coded(2, 1, table({{0, zeros}, {1, ones}, {2, "10"}}) + hex("01"), 3),
           QByteArray(1, '\2'));
        fails("513 nodes",
              coded(2, 1, table({{0, zeros}, {1, ones}, {2, "10"}, {3, "01"}}) + hex("01"), 4), 9);
    }
    void decodeEdges() {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, result);
        QFETCH(long, error);
        QFETCH(QString, source);
        QFETCH(QString, description);
        clsHuffman h;
        QByteArray data = stream;
        // The whole array is decoded, including any trailing bytes the row adds.
        const RuntimeError e = raised([&] { h.DecodeByte(data, data.size()); });
        QCOMPARE(e.number(), error);
        if (error) {
            // On failure the data is expected unchanged.
            QCOMPARE(data, stream);
            if (!source.isEmpty()) QCOMPARE(e.source(), source);
            if (!description.isEmpty()) QCOMPARE(e.description(), description);
        } else {
            QCOMPARE(data, result);
        }
    }

    // A handler may start another coding call on the same instance.
    void nestedCallFromHandler() {
        clsHuffman h;
        QByteArray inner = QByteArray("nested call");
        bool done = false;
        QByteArray outer(30000, Qt::Uninitialized);
        for (int i = 0; i < outer.size(); ++i) outer[i] = char(i % 5 * 13);
        const QByteArray original = outer;
        QObject::connect(&h, &clsHuffman::Progress, [&](int&) {
            // Nested calls emit Progress too, so without this guard the handler would call itself
            // again.
            if (done) return;
            done = true;
            h.EncodeByte(inner, inner.size());
            // The checks below expect the outer encode's stream to replace this text.
            outer = QByteArray("replaced by the handler");
            h.DecodeByte(inner, inner.size());
        });
        h.EncodeByte(outer, outer.size());
        QVERIFY(done);
        // The nested encode and decode leave inner as it was.
        QCOMPARE(inner, QByteArray("nested call"));
        h.DecodeByte(outer, outer.size());
        QVERIFY(outer == original);
    }

    void encodeFileFailures_data() {
        // Each kind sets up one failure; the text is the number, a carriage return and line feed,
        // then the description.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing source")
            << "missing" << QStringLiteral("-2147221504\r\nSource file does not exist");
        QTest::newRow("empty source") << "empty" << QStringLiteral("9\r\nSubscript out of range");
        QTest::newRow("destination folder missing")
            << "nofolder" << QStringLiteral("76\r\nPath not found");
        // 2^31 bytes is one more than the largest count the stream's 32-bit length can hold.
        QTest::newRow("source of 2 GiB")
            << "huge"
            << QStringLiteral(
                   "6\r\nOverflow: the file holds 2147483648 bytes, more than the "
                   "2147483647 a backup can hold");
    }
    void encodeFileFailures() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.mdb"));
        QString dest = dir.filePath(QStringLiteral("out.bk"));
        QFile f(source);
        if (kind != "missing") {
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == "nofolder") {
                f.write("abc");
                dest = dir.filePath(QStringLiteral("no/such/folder/out.bk"));
            } else if (kind == "huge") {
                QVERIFY(f.resize(qint64(1) << 31));  // sparse: nothing is written
            }
            f.close();
        }
        ScriptedPrompter prompts;
        clsHuffman h;
        // EncodeFile reports failures through a prompt instead of raising them.
        h.EncodeFile(source, dest);
        // Exactly one message is shown.
        QCOMPARE(prompts.messageTexts(), QStringList{text});
        QCOMPARE(prompts.lastMessage().icon, Icon::None);
        QCOMPARE(prompts.lastMessage().buttons, Buttons::Ok);
        QCOMPARE(prompts.lastMessage().title, ProgramTitle());
        // No destination file is left behind.
        QVERIFY(!QFile::exists(dest));
        // Only the source, if it was created, stays in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 kind == "missing" ? QStringList{} : QStringList{"source.mdb"});
    }

    void filesRoundTrip() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.mdb"));
        const QString dest = dir.filePath(QStringLiteral("Bkp_01-02.bk"));
        const QString back = dir.filePath(QStringLiteral("back.mdb"));
        QByteArray content;
        // Repeats a 20-character pattern, including its NUL byte, 2500 times.
        for (int i = 0; i < 50000; ++i) content.append(char("WEIGHBRIDGE slip 42\0"[i % 20]));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // An existing larger destination must be replaced as a whole; the comparison below would
        // fail on leftover bytes.
        QFile old(dest);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(200000, 'o'));
        old.close();

        ScriptedPrompter prompts;
        clsHuffman h;
        QList<int> seen;
        QObject::connect(&h, &clsHuffman::Progress, [&](int& p) { seen << p; });
        h.EncodeFile(source, dest);
        QCOMPARE(prompts.asked().size(), 0);
        QCOMPARE(seen.last(), 100);
        QFile stream(dest);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        QByteArray bytes = stream.readAll();
        stream.close();
        QVERIFY(bytes.startsWith("HE3\r"));
        // Masks the group and other permission bits, which must all be clear.
        QCOMPARE(QFile::permissions(dest) & 0x0077, QFileDevice::Permissions());  // owner only
        QByteArray expected = content;
        h.EncodeByte(expected, expected.size());
        // The file holds exactly what EncodeByte gives for the same content.
        QVERIFY(bytes == expected);

        h.DecodeFileTo(dest, back);
        QFile b(back);
        QVERIFY(b.open(QIODevice::ReadOnly));
        QVERIFY(b.readAll() == content);
        // Only the source, the stream and the decoded copy remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);  // no temporary file left
    }

    void decodeFileRestoresTheCompanyDatabase() {
        TestHome home;
        const QString company = home.file(QStringLiteral("Bookwell12.mdb"));
        const QString stream = home.file(QStringLiteral("backup.bk"));
        const QString temp = home.file(QStringLiteral("Bookwell12_bk.mdb"));
        auto bytesOf = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // Writes the coded form of plain as the backup stream, replacing any earlier one.
        auto writeStream = [&](const QByteArray& plain) {
            QFile s(stream);
            QVERIFY(s.open(QIODevice::WriteOnly | QIODevice::Truncate));
            s.write(encoded(plain));
        };
        // The backup holds the delivered database with a company renamed.
        const QString changed = home.file(QStringLiteral("changed.mdb"));
        // The copy is changed so that a restore can be told apart from the original.
        QVERIFY(QFile::copy(company, changed));
        {
            auto db = Database::open(changed, DatabasePassword());
            db->execute(QStringLiteral("UPDATE Company SET CompanyName = 'Restored Scales'"));
            // Checkpointing moves the change from the write-ahead log into the main file before
            // its bytes are copied into a stream.
            db->executeScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        }
        const QByteArray original = bytesOf(company);
        ScriptedPrompter prompts;
        clsHuffman h;

        // Failures reach the caller and leave the database as it was: no source, a damaged
        // stream, a stream that holds no database.
        RuntimeError e = raised([&] { h.DecodeFile(home.file(QStringLiteral("none.bk")), temp); });
        // A missing backup raises the coder's own error number from DecodeFile.
        QCOMPARE(e.number(), clsHuffman::ErrorNumber);
        QCOMPARE(e.source(), QStringLiteral("clsHuffman.DecodeFile()"));
        QCOMPARE(e.description(), QStringLiteral("Source file does not exist"));
        QByteArray corrupt = encoded(QByteArray("the restored database"));
        // Flips a bit of the checksum byte so that decoding fails the checksum check.
        corrupt[4] = char(corrupt[4] ^ 0x10);
        {
            QFile s(stream);
            QVERIFY(s.open(QIODevice::WriteOnly));
            s.write(corrupt);
        }
        e = raised([&] { h.DecodeFile(stream, temp); });
        QCOMPARE(e.description(), kChecksum);
        writeStream("the restored database");
        e = raised([&] { h.DecodeFile(stream, temp); });
        // A sound stream whose bytes are not a database is expected to raise 3049.
        QCOMPARE(e.number(), 3049L);
        QVERIFY(!QFile::exists(temp));
        // After the failures the temporary file is gone and the database bytes are unchanged.
        QVERIFY(bytesOf(company) == original);

        // A sound backup comes back into the open database; the replaced data is kept.
        auto live = Database::open(company, DatabasePassword());
        writeStream(bytesOf(changed));
        // The connection opened before DecodeFile sees the restored company name afterwards.
        h.DecodeFile(stream, temp);
        QVERIFY(!QFile::exists(temp));
        QCOMPARE(live->scalar(QStringLiteral("SELECT CompanyName FROM Company")).toString(),
                 QStringLiteral("Restored Scales"));
        // The data that was replaced is kept as one file in the Backup folder that matches this
        // pattern.
        const QStringList kept = QDir(home.file(QStringLiteral("Backup")))
                                     .entryList({QStringLiteral("Bookwell12_replaced_*.bk")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(prompts.asked().size(), 0);
    }
};

QTEST_MAIN(tst_Huffman)
#include "tst_huffman.moc"
