// Random mutations of valid streams, decoded by the coder and by a plain bit-by-bit walk of
// the same tree; both must agree on the result or on the error, and the coder must never
// crash, hang or touch memory outside its buffers (this target is built with sanitizers).

#include "core/runtimeerror.h"
#include "datacare/clshuffman.h"

#include <QtEndian>
#include <QtTest>

#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

using tolvane::RuntimeError;

namespace {

// What one decoding of a stream ended in: the error number (0 when decoded), its description, the
// decoded bytes and every progress value raised on the way; both the coder's side and the walk's
// side are filled into one and compared whole.
struct Outcome {
    long error = 0;
    QString description;
    QByteArray result;
    std::vector<int> progress;
};

// Equal only when all four parts match, so a decoder that fails with the right number but other
// progress, or decodes to other bytes, still disagrees.
bool operator==(const Outcome& a, const Outcome& b) {
    return a.error == b.error && a.description == b.description && a.result == b.result &&
           a.progress == b.progress;
}

// Progress as the walk raises it: the value rounded to nearest, ties to even, and only when
// it changes.
struct Raised {
    std::vector<int>& list;
    // Starts from an implied 0 when nothing has been raised yet, so a first value that rounds to 0
    // is not recorded; 44.5 becomes 44 and 45.5 becomes 46, and raising 44.4 right after 44.5 adds
    // nothing.
    void at(double value) {
        const int v = int(std::nearbyint(value));
        if (v != (list.empty() ? 0 : list.back())) list.push_back(v);
    }
};

// Descriptions the coder must give word for word; only error 9 is compared without its
// description.
const QString kChecksum =
    QStringLiteral("The data might be corrupted (checksum did not match expected value)");
const QString kIdentification = QStringLiteral(
    "The data either was not compressed with HE3 or is corrupt (identification string not found)");

// The decoding walk, one bit at a time, as the stream format defines it.
Outcome walk(const QByteArray& stream) {
    std::vector<int> progress;
    Raised raise{progress};
    // Every failure carries the progress raised before it, so the coder must also have reported
    // exactly those values before failing.
    auto failed = [&](long number, const QString& description = {}) {
        return Outcome{number, description, {}, progress};
    };
    const auto* s = reinterpret_cast<const uchar*>(stream.constData());
    const qint64 L = stream.size();
    // Too short for the four-byte tag: error 9, as for every truncated or malformed stream below.
    if (L < 4) return failed(9);
    // A stored stream: the bytes after the tag are the result as they are, with no checksum and no
    // progress.
    if (stream.startsWith(QByteArray("HE0\r", 4))) return {0, {}, stream.mid(4), {}};
    if (!stream.startsWith(QByteArray("HE3\r", 4)))
        return failed(clsHuffman::ErrorNumber, kIdentification);
    // An HE3 stream needs 11 header bytes: the tag, a one-byte checksum, a 32-bit little-endian
    // output length at offset 5 and a 16-bit pair count at offset 9.
    if (L < 11) return failed(9);
    const quint8 checksum = s[4];
    const qint64 n = qFromLittleEndian<qint32>(s + 5);
    const int pairs = qFromLittleEndian<qint16>(s + 9);
    // A negative length is malformed; a pair count read as negative only makes the pair loop below
    // run zero times.
    if (n < 0) return failed(9);
    QByteArray out;
    // With a length of 0 neither table nor data is read, and the checksum of the empty output is
    // 0, so only a checksum byte of 0 decodes.
    if (n > 0) {
        qint64 pos = 11;
        std::array<int, 256> length{};
        // Each pair is a value byte and its code length in bits; a later pair for the same value
        // replaces the earlier length, and a pair cut off by the end of the stream is error 9.
        for (int k = 0; k < pairs; ++k, pos += 2) {
            if (pos + 1 >= L) return failed(9);
            length[s[pos]] = s[pos + 1];
        }
        // The tree as three parallel arrays indexed by node, node 0 the root; -1 marks a missing
        // child or a node with no value.
        std::vector<int> zero{-1}, one{-1}, value{-1};
        qint64 bit = 0;
        // Codes follow the table in value order 0 to 255, each taking length[v] bits read least
        // significant bit first, running on across byte boundaries with no padding between codes.
        for (int v = 0; v < 256; ++v) {
            int node = 0;
            for (int k = 0; k < length[v]; ++k, ++bit) {
                const qint64 at = pos + bit / 8;
                if (at >= L) return failed(9);
                std::vector<int>& side = (s[at] >> (bit % 8)) & 1 ? one : zero;
                if (side[size_t(node)] < 0) {
                    // The tree is capped at 512 nodes, so a table of long codes cannot grow it
                    // without bound; reaching the cap is error 9.
                    if (zero.size() == 512) return failed(9);
                    side[size_t(node)] = int(zero.size());
                    zero.push_back(-1);
                    one.push_back(-1);
                    value.push_back(-1);
                }
                node = side[size_t(node)];
            }
            // Values of length 0 get no code; a later code ending on the same path overwrites the
            // node's value.
            if (length[v]) value[size_t(node)] = v;
        }
        int node = 0;
        // Data begins at the next whole byte after the code bits, so 13 code bits take 2 bytes;
        // decoding stops as soon as n bytes are out, and trailing bytes are ignored.
        for (qint64 p = pos + (bit + 7) / 8; p < L && out.size() < n; ++p) {
            for (int b = 0; b < 8 && out.size() < n; ++b) {
                const int child = (s[p] >> b) & 1 ? one[size_t(node)] : zero[size_t(node)];
                // A bit that leads to no node belongs to no code: error 9.
                if (child < 0) return failed(9);
                // A node with a value ends the code at once and restarts at the root, even when
                // longer codes pass through it.
                if (value[size_t(child)] >= 0) {
                    out.append(char(value[size_t(child)]));
                    node = 0;
                } else {
                    node = child;
                }
            }
            // Progress over the first 89 percent, once every 10000 input bytes and only while
            // output is still short: with L = 25000, after byte 10000 it raises 89 × 10000 / 25000
            // = 35.6, recorded as 36.
            if (out.size() < n && (p + 1) % 10000 == 0) raise.at(89.0 * double(p + 1) / double(L));
        }
        // Running out of input before n bytes are decoded is reported as a checksum mismatch, not
        // as error 9.
        if (out.size() < n) return failed(clsHuffman::ErrorNumber, kChecksum);
    }
    quint8 x = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // The checksum pass raises progress from 89 toward 100 every 10000 output bytes, starting
        // with 89 at the first byte, before it is known whether the checksum matches.
        if (i % 10000 == 0) raise.at(11.0 * double(i) / double(out.size()) + 89);
        x ^= quint8(out[i]);
    }
    // The checksum is the XOR of all output bytes and must equal the header byte.
    if (x != checksum) return failed(clsHuffman::ErrorNumber, kChecksum);
    // 100 is raised only for a stream that decodes completely.
    raise.at(100);
    return {0, {}, out, progress};
}

// Progress values as space-separated text for the failure message.
QString list(const std::vector<int>& values) {
    QStringList out;
    for (int v : values) out << QString::number(v);
    return out.join(QLatin1Char(' '));
}

}  // namespace

class tst_HuffmanFuzz : public QObject {
    Q_OBJECT

private slots:
    void mutatedStreamsAgreeWithTheWalk() {
        // A fixed seed, so a failing round number reproduces the same mutated stream.
        std::mt19937_64 rng(0x5eed'7011'0a4eULL);
        // below(0) returns 0 instead of dividing by zero, so edits on an empty stream still pick
        // position 0.
        auto below = [&](quint64 n) { return n ? rng() % n : 0; };

        // Three small inputs plus, for each of three sizes, four kinds of content, 15 inputs in
        // all.
        std::vector<QByteArray> inputs = {QByteArray("abc"), QByteArray("hello, world"),
                                          QByteArray(3000, 'q')};
        for (int size : {600, 3000, 25000}) {
            QByteArray two(size, 'a'), uniform(size, 0), skewed(size, 0), text(size, 0);
            const char* words[] = {"slip ", "gross ", "tare ", "MH12AB ", "2024-05-14 ", "net "};
            qsizetype t = 0;
            for (int i = 0; i < size; ++i) {
                if (below(3) == 0) two[i] = 'b';
                uniform[i] = char(below(256));
                // Two symbols with about one 'b' in three, uniform bytes, bytes from 0 to 40 with
                // small values far more common (the count of trailing zero bits, stopped by bit
                // 40), and text made of six words.
                skewed[i] = char(std::countr_zero(rng() | (quint64(1) << 40)));
            }
            while (t < size) {
                const QByteArray w(words[below(6)]);
                for (char c : w)
                    if (t < size) text[t++] = c;
            }
            inputs.insert(inputs.end(), {two, uniform, skewed, text});
        }
        std::vector<QByteArray> streams;
        clsHuffman h;
        // in is a copy, so EncodeByte turns it in place into the coded stream while inputs keeps
        // the plain bytes.
        for (QByteArray in : inputs) {
            h.EncodeByte(in, in.size());
            streams.push_back(in);
        }

        std::vector<int> seen;
        // Collects every progress value the coder emits; it is cleared before each decode, so it
        // holds that decode's values only.
        QObject::connect(&h, &clsHuffman::Progress, [&](int& p) { seen.push_back(p); });
        int decoded = 0, refused = 0;
        for (int round = 0; round < 8000; ++round) {
            // Small streams most of the time: they reach the edges fastest.
            const QByteArray& base =
                streams[size_t(round % 3 == 0 ? below(streams.size()) : below(5))];
            // Two rounds in three pick one of the first five inputs (the three small ones and the
            // 600-byte two-symbol and uniform ones); the third picks any stream.
            QByteArray m = base;
            // One to four edits, each at a position drawn before its kind is chosen; the kinds
            // either hit any byte or aim at a header field.
            const int edits = 1 + int(below(4));
            for (int e = 0; e < edits; ++e) {
                const qsizetype at = qsizetype(below(quint64(m.size())));
                switch (below(9)) {
                    case 0:
                        if (!m.isEmpty()) m[at] = char(m[at] ^ (1 << below(8)));
                        break;
                    case 1:
                        if (!m.isEmpty()) m[at] = char(below(256));
                        break;
                    case 2:
                        // Truncate to any length from 0 to the full size.
                        m.truncate(qsizetype(below(quint64(m.size()) + 1)));
                        break;
                    case 3:
                        for (quint64 k = below(20); k > 0; --k) m.append(char(below(256)));
                        break;
                    case 4:
                        // Cases 4 and 5 rewrite the 32-bit output length, at random or by -4 to
                        // +4, so streams claim slightly more or fewer bytes than they hold.
                        if (m.size() >= 9) qToLittleEndian<qint32>(qint32(rng()), m.data() + 5);
                        break;
                    case 5:
                        if (m.size() >= 9) {  // a nearby length
                            const qint32 n = qFromLittleEndian<qint32>(m.constData() + 5);
                            qToLittleEndian<qint32>(n + qint32(below(9)) - 4, m.data() + 5);
                        }
                        break;
                    case 6:
                        // A pair count from 0 to 299, past the 256 distinct values, so pairs run
                        // on into the code bits.
                        if (m.size() >= 11)
                            qToLittleEndian<qint16>(qint16(below(300)), m.data() + 9);
                        break;
                    case 7:
                        // An even offset from 12 is the length byte of a pair (pairs start at 11),
                        // set to 0 to 39 to make codes shorter, longer or absent.
                        if (m.size() > 12)
                            m[12 + 2 * qsizetype(below(quint64(m.size() - 12) / 2))] =
                                char(below(40));
                        break;
                    default:
                        // Removes one to three bytes; QByteArray::remove clips a count that runs
                        // past the end.
                        if (!m.isEmpty()) m.remove(at, 1 + qsizetype(below(3)));
                        break;
                }
            }
            // The walk gives the expected outcome for the same mutated stream before the coder
            // sees it.
            const Outcome expected = walk(m);
            Outcome got;
            QByteArray data = m;
            seen.clear();
            try {
                // DecodeByte rewrites data in place with the decoded bytes, or throws.
                h.DecodeByte(data, data.size());
                got.result = data;
            } catch (const RuntimeError& e) {
                got.error = e.number();
                // Error 9 is compared by number alone, since the walk gives it no description.
                got.description = e.number() == 9 ? QString() : e.description();
                // A refused stream must leave the caller's buffer as it was.
                QCOMPARE(data, m);
            }
            got.progress = seen;
            // The message shows the first 64 bytes of the stream in hex, so the case can be
            // rebuilt.
            if (!(got == expected))
                QFAIL(qPrintable(QStringLiteral("round %1: stream %2: got error %3 (%4 bytes, "
                                                "progress %7), expected error %5 (%6 bytes, "
                                                "progress %8)")
                                     .arg(round)
                                     .arg(QString::fromLatin1(m.left(64).toHex()))
                                     .arg(got.error)
                                     .arg(got.result.size())
                                     .arg(expected.error)
                                     .arg(expected.result.size())
                                     .arg(list(got.progress), list(expected.progress))));
            (got.error ? refused : decoded)++;
        }
        // Both outcomes must have been met often, or the mutations miss the decoder's paths.
        QVERIFY2(decoded > 200 && refused > 200,
                 qPrintable(QStringLiteral("%1 decoded, %2 refused").arg(decoded).arg(refused)));
    }
};

QTEST_MAIN(tst_HuffmanFuzz)
#include "tst_huffman_fuzz.moc"
