#include "datacare/clshuffman.h"

#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/prompts.h"
#include "core/runtimeerror.h"
#include "core/settings.h"
#include "datacare/privatefile.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using tolvane::RuntimeError;

namespace {

const QString kEncodeFileSource = QStringLiteral("clsHuffman.EncodeFile()");
const QString kDecodeFileSource = QStringLiteral("clsHuffman.DecodeFile()");
const QString kEncodeByteSource = QStringLiteral("clsHuffman.EncodeByte()");
const QString kDecodeByteSource = QStringLiteral("clsHuffman.DecodeByte()");

constexpr char kStoredTag[4] = {'H', 'E', '0', '\r'};
constexpr char kCodedTag[4] = {'H', 'E', '3', '\r'};
constexpr qint64 kHeaderSize = 11;  // tag, checksum, length (4), number of codes (2)
constexpr int kMaxNodes = 512;
// Slack after every output buffer: the bit writer and the decoder store 8 bytes at a time.
constexpr qint64 kSlack = 8;

[[noreturn]] void subscriptOutOfRange(const QString& source) {
    throw RuntimeError(9, QStringLiteral("Subscript out of range"), source);
}

// ---- progress ----

// Raises Progress with num/den rounded to the nearest whole number (a half to the even one),
// only when that differs from the value raised last.
class ProgressSink {
public:
    explicit ProgressSink(clsHuffman* owner) : owner_(owner) {}

    void at(quint64 num, quint64 den) {
        quint64 q = num / den;
        const quint64 twice = 2 * (num % den);
        if (twice > den || (twice == den && (q & 1))) ++q;
        raise(int(q));
    }
    void finish() { raise(100); }

private:
    void raise(int value) {
        if (value == last_) return;
        last_ = value;
        int copy = value;
        emit owner_->Progress(copy);
    }
    clsHuffman* owner_;
    int last_ = 0;
};

// A new buffer of `size` bytes (plus the slack), its contents undefined. A large one has its
// pages mapped in one call rather than one fault at a time as it is first written, unless
// the caller's threads will fault them in side by side.
QByteArray freshBuffer(qint64 size, bool populate = true) {
    QByteArray b(size + kSlack, Qt::Uninitialized);
    if (populate && b.size() >= (qint64(4) << 20)) {
        const qintptr page = 4096;
        const qintptr start = (reinterpret_cast<qintptr>(b.data()) + page - 1) & ~(page - 1);
        const qintptr stop = (reinterpret_cast<qintptr>(b.data()) + b.size()) & ~(page - 1);
#ifdef MADV_POPULATE_WRITE
        // Only a speed-up: an older kernel refuses it and the pages fault in as usual.
        ::madvise(reinterpret_cast<void*>(start), size_t(stop - start), MADV_POPULATE_WRITE);
#endif
    }
    return b;
}

inline void store64(uchar* p, quint64 v) {
    v = qToLittleEndian(v);
    std::memcpy(p, &v, 8);
}

quint8 xorOf(const uchar* p, qint64 len) {
    quint64 wide = 0;
    qint64 i = 0;
    for (; i + 8 <= len; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        wide ^= w;
    }
    quint8 x = 0;
    for (; i < len; ++i) x ^= p[i];
    for (int k = 0; k < 8; ++k) x ^= quint8(wide >> (8 * k));
    return x;
}

// ---- encoding ----

struct CodeBook {
    int symbols = 0;  // byte values that occur
    int maxLength = 0;
    quint64 lengthSum = 0;  // sum of the code lengths (size of the code table in bits)
    std::array<quint8, 256> length{};
    std::array<quint64, 256> bits{};  // first bit of the code in bit 0
    // Set when every code that occurs is 8 bits long (encrypted or random data): each byte
    // then codes as one whole byte, byteCode[b].
    bool wholeBytes = false;
    std::array<uchar, 256> byteCode{};
};

// Codes longer than this do not fit the 64-bit writer. An input of at most 2^31 - 1 bytes
// cannot produce one: a Huffman code of length k needs at least Fibonacci(k + 2) bytes, so
// its codes stay within 44 bits.
constexpr int kMaxWritableCode = 56;

CodeBook buildCodes(const std::array<quint64, 256>& counts) {
    struct Node {
        int parent = -1, one = -1, zero = -1, value = -1;
        quint64 weight = 0;
    };
    std::array<Node, kMaxNodes> nodes;
    int count = 0;
    CodeBook book;
    for (int v = 0; v < 256; ++v) {
        if (counts[v] == 0) continue;
        nodes[count++] = Node{-1, -1, -1, v, counts[v]};
        ++book.symbols;
    }
    // Repeatedly join two parentless nodes of least weight. The slots keep the node met first
    // among equals, so the shape (and thus every code) is fixed by the stream format.
    for (int orphans = count; orphans >= 2; --orphans) {
        int a = -1, b = -1;
        for (int i = 0; i < count; ++i) {
            if (nodes[i].parent != -1) continue;
            if (a < 0) {
                a = i;
            } else if (b < 0) {
                b = i;
            } else {
                const quint64 w = nodes[i].weight;
                const quint64 wa = nodes[a].weight, wb = nodes[b].weight;
                if (w < wa && w < wb) {
                    (wa >= wb ? a : b) = i;
                } else if (w < wa) {
                    a = i;
                } else if (w < wb) {
                    b = i;
                }
            }
        }
        nodes[count] = Node{-1, b, a, -1, nodes[a].weight + nodes[b].weight};
        nodes[a].parent = nodes[b].parent = count;
        ++count;
    }
    if (count == 0) return book;

    // Depth first from the root, the 0 branch before the 1 branch.
    struct Item {
        int node, depth;
        quint64 bits;
    };
    std::array<Item, kMaxNodes> stack;
    int top = 0;
    stack[top++] = {count - 1, 0, 0};
    while (top > 0) {
        const Item it = stack[--top];
        const Node& nd = nodes[it.node];
        if (nd.value >= 0) {
            book.length[nd.value] = quint8(it.depth);
            book.bits[nd.value] = it.bits;
            book.maxLength = std::max(book.maxLength, it.depth);
            book.lengthSum += quint64(it.depth);
            continue;
        }
        if (it.depth >= kMaxWritableCode)
            throw RuntimeError(6, QStringLiteral("Overflow (a code is too long)"),
                               kEncodeByteSource);
        // Pushed in reverse so that the 0 branch is walked first.
        if (nd.one >= 0) stack[top++] = {nd.one, it.depth + 1, it.bits | (quint64(1) << it.depth)};
        if (nd.zero >= 0) stack[top++] = {nd.zero, it.depth + 1, it.bits};
    }
    book.wholeBytes = true;
    for (int v = 0; v < 256; ++v) {
        if (book.length[v] != 0 && book.length[v] != 8) book.wholeBytes = false;
        book.byteCode[v] = uchar(book.bits[v]);
    }
    return book;
}

// Packs codes from bit 0 of each byte upward. Between calls fewer than 8 bits are pending;
// every flush stores 8 bytes, so the buffer needs kSlack bytes after its end.
struct BitWriter {
    uchar* out;
    quint64 acc = 0;
    unsigned pending = 0;

    void put(quint64 bits, unsigned length) {
        acc |= bits << pending;
        pending += length;
        flush();
    }
    void flush() {
        store64(out, acc);
        const unsigned bytes = pending >> 3;
        out += bytes;
        acc >>= 8 * bytes;
        pending &= 7;
    }
    void finish() {
        if (pending) {
            *out++ = uchar(acc);
            acc = 0;
            pending = 0;
        }
    }
};

// Codes of K bytes go in between two flushes; the caller picks K so that
// 7 + K * maxLength <= 63.
template <int K>
void encodeRun(BitWriter& w, const uchar* in, qint64 len, const CodeBook& book) {
    quint64 acc = w.acc;
    unsigned pending = w.pending;
    uchar* out = w.out;
    const quint64* bits = book.bits.data();
    const quint8* lengths = book.length.data();
    qint64 i = 0;
    for (; i + K <= len; i += K) {
        for (int k = 0; k < K; ++k) {
            const uchar b = in[i + k];
            acc |= bits[b] << pending;
            pending += lengths[b];
        }
        store64(out, acc);
        const unsigned bytes = pending >> 3;
        out += bytes;
        acc >>= 8 * bytes;
        pending &= 7;
    }
    w.acc = acc;
    w.pending = pending;
    w.out = out;
    for (; i < len; ++i) w.put(bits[in[i]], lengths[in[i]]);
}

// Whole-byte codes on a byte boundary: a plain translation, eight bytes at a time.
void translateRun(BitWriter& w, const uchar* in, qint64 len, const CodeBook& book) {
    Q_ASSERT(w.pending == 0);
    const uchar* code = book.byteCode.data();
    uchar* out = w.out;
    qint64 i = 0;
    for (; i + 8 <= len; i += 8) {
        quint64 word = 0;
        for (int k = 0; k < 8; ++k) word |= quint64(code[in[i + k]]) << (8 * k);
        store64(out + i, word);
    }
    for (; i < len; ++i) out[i] = code[in[i]];
    w.out = out + len;
}

using RunFn = void (*)(BitWriter&, const uchar*, qint64, const CodeBook&);

RunFn pickRun(const CodeBook& book) {
    if (book.wholeBytes) return translateRun;
    const int maxLength = book.maxLength;
    switch (std::clamp(kMaxWritableCode / std::max(maxLength, 1), 1, 8)) {
        case 1:
            return encodeRun<1>;
        case 2:
            return encodeRun<2>;
        case 3:
            return encodeRun<3>;
        case 4:
            return encodeRun<4>;
        case 5:
            return encodeRun<5>;
        case 6:
            return encodeRun<6>;
        case 7:
            return encodeRun<7>;
        default:
            return encodeRun<8>;
    }
}

// ---- large inputs ----

// From this size on, a pass over the input is split between several threads.
constexpr qint64 kParallelFrom = qint64(128) << 20;

int passThreads() {
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// Runs work(thread, from, to) over [0, n) in 128 steps, each step split between the
// threads; after each step, stepDone(end). A pass covers at most 88 percent of the progress,
// so raising it per step still passes every whole percentage, as the single-threaded passes
// do.
template <class Work, class StepDone>
void slicedPass(qint64 n, Work work, StepDone stepDone) {
    const int threads = passThreads();
    const qint64 step = (n + 127) / 128;
    std::vector<std::thread> pool;
    for (qint64 i = 0; i < n; i += step) {
        const qint64 end = std::min(n, i + step);
        const qint64 slice = (end - i + threads - 1) / threads;
        pool.clear();
        for (int t = 1; t < threads; ++t) {
            const qint64 from = std::min(end, i + t * slice), to = std::min(end, from + slice);
            if (from < to) pool.emplace_back([&work, t, from, to] { work(t, from, to); });
        }
        work(0, i, std::min(end, i + slice));
        for (std::thread& th : pool) th.join();
        stepDone(end);
    }
}

// ---- counting ----

// Counts the bytes of in[0, n) into t, four tables breaking the dependency between
// neighbouring equal bytes.
using CountTables = std::array<std::array<quint64, 256>, 4>;
void countInto(CountTables& t, const uchar* in, qint64 n) {
    qint64 j = 0;
    for (; j + 4 <= n; j += 4) {
        ++t[0][in[j]];
        ++t[1][in[j + 1]];
        ++t[2][in[j + 2]];
        ++t[3][in[j + 3]];
    }
    for (; j < n; ++j) ++t[0][in[j]];
}

std::array<quint64, 256> countBytes(const uchar* in, qint64 n, ProgressSink& progress) {
    std::vector<CountTables> tables(n >= kParallelFrom ? passThreads() : 1);
    for (CountTables& t : tables)
        for (auto& row : t) row.fill(0);
    if (n >= kParallelFrom) {
        slicedPass(
            n, [&](int t, qint64 from, qint64 to) { countInto(tables[t], in + from, to - from); },
            [&](qint64 end) { progress.at(7 * quint64(end), quint64(n)); });
    } else {
        for (qint64 i = 0; i < n; i += 1000) {
            progress.at(7 * quint64(i), quint64(n));
            countInto(tables[0], in + i, std::min<qint64>(1000, n - i));
        }
    }
    std::array<quint64, 256> counts{};
    for (const CountTables& t : tables)
        for (int v = 0; v < 256; ++v) counts[v] += t[0][v] + t[1][v] + t[2][v] + t[3][v];
    return counts;
}

QByteArray storedStream(const uchar* in, qint64 n) {
    QByteArray out(4 + n, Qt::Uninitialized);
    std::memcpy(out.data(), kStoredTag, 4);
    if (n) std::memcpy(out.data() + 4, in, size_t(n));
    return out;
}

QByteArray encode(const uchar* in, qint64 n, ProgressSink& progress) {
    if (n == 0) return storedStream(in, 0);

    const std::array<quint64, 256> counts = countBytes(in, n, progress);
    const CodeBook book = buildCodes(counts);

    quint64 totalBits = 0;
    for (int v = 0; v < 256; ++v) totalBits += counts[v] * book.length[v];
    const qint64 dataBytes = qint64((totalBits + 7) / 8);
    // Only the data part is weighed against the input. A Huffman code never needs more than
    // 8 bits a byte, so in practice this stores just the input of one distinct value, whose
    // code has no bits.
    if (dataBytes > n || dataBytes == 0) return storedStream(in, n);

    quint8 checksum = 0;
    for (qint64 i = 0; i < n; i += 10000) {
        progress.at(5 * quint64(i) + 7 * quint64(n), quint64(n));
        checksum ^= xorOf(in + i, std::min<qint64>(10000, n - i));
    }

    const qint64 tableBytes = qint64((book.lengthSum + 7) / 8);
    const qint64 size = kHeaderSize + 2 * book.symbols + tableBytes + dataBytes;
    // Threads that write their slices fault the pages in side by side, faster than one.
    const bool sliced = book.wholeBytes && n >= kParallelFrom;
    QByteArray stream = freshBuffer(size, !sliced);
    uchar* out = reinterpret_cast<uchar*>(stream.data());
    std::memcpy(out, kCodedTag, 4);
    out[4] = checksum;
    qToLittleEndian<qint32>(qint32(n), out + 5);
    qToLittleEndian<qint16>(qint16(book.symbols), out + 9);
    uchar* p = out + kHeaderSize;
    for (int v = 0; v < 256; ++v) {
        if (!book.length[v]) continue;
        *p++ = uchar(v);
        *p++ = book.length[v];
    }
    BitWriter table{p};
    for (int v = 0; v < 256; ++v)
        if (book.length[v]) table.put(book.bits[v], book.length[v]);
    table.finish();

    BitWriter data{table.out};
    // The table ends on a byte boundary, so the data starts on one.
    if (sliced) {
        // Each byte codes as one byte at its own place: slices translate side by side.
        uchar* const base = data.out;
        slicedPass(
            n,
            [&](int, qint64 from, qint64 to) {
                BitWriter slice{base + from};
                translateRun(slice, in + from, to - from, book);
            },
            [&](qint64 end) { progress.at(88 * quint64(end) + 12 * quint64(n), quint64(n)); });
        data.out = base + n;
    } else {
        const RunFn run = pickRun(book);
        for (qint64 i = 0; i < n; i += 10000) {
            progress.at(88 * quint64(i) + 12 * quint64(n), quint64(n));
            run(data, in + i, std::min<qint64>(10000, n - i), book);
        }
    }
    data.finish();
    Q_ASSERT(data.out == out + size);
    stream.resize(size);
    return stream;
}

// ---- decoding ----

// The code tree of a stream, built as its table lays it down: whatever the table holds,
// including codes that are prefixes of others or repeat one another.
struct DecodeTree {
    std::array<qint16, kMaxNodes> zero, one, value;
    int count = 1;

    DecodeTree() {
        zero.fill(-1);
        one.fill(-1);
        value.fill(-1);
    }
    int child(int node, unsigned bit) const { return bit ? one[node] : zero[node]; }
    int grow(int node, unsigned bit) {
        qint16& c = bit ? one[node] : zero[node];
        if (c < 0) {
            if (count == kMaxNodes) subscriptOutOfRange(kDecodeByteSource);
            c = qint16(count++);
        }
        return c;
    }
};

[[noreturn]] void checksumMismatch() {
    throw RuntimeError(clsHuffman::ErrorNumber,
                       QStringLiteral("The data might be corrupted (checksum did not match "
                                      "expected value)"),
                       QStringLiteral("clsHuffman.Decode()"));
}

// Walks the data bits through the tree: from the root, each bit goes to a child; a child
// holding a value emits it and returns to the root; a missing child is a subscript error;
// the walk stops at once when n values are out.
//
// Two table-driven shortcuts take the common cases; both are derived from the tree, and
// whatever they cannot settle exactly (a long code, a missing child, the last few values,
// the end of a progress block or of the stream) goes bit by bit.
// - Root table: for every pattern of the next kRootBits bits, the up to three values that
//   complete from the root within them and the bits they take.
// - Byte map: when every byte value has an 8-bit code (as an encrypted file gives), each
//   data byte is one value.
class DataWalker {
public:
    DataWalker(const DecodeTree& tree, bool allCodesOf8Bits, const uchar* stream, qint64 length,
               qint64 dataBytes)
        : tree_(tree), s_(stream), readEnd_(stream + length - 8) {
        // 256 codes of 8 bits that make 511 nodes are all different: a full tree of depth 8.
        if (allCodesOf8Bits && tree.count == 2 * 256 - 1) {
            byteMap_ = true;
            for (unsigned b = 0; b < 256; ++b) {
                int node = 0;
                for (unsigned k = 0; k < 8; ++k) node = tree.child(node, (b >> k) & 1);
                map_[b] = uchar(tree.value[node]);
            }
        } else if (dataBytes >= 256) {
            root_ = std::make_unique_for_overwrite<quint32[]>(size_t(1) << kRootBits);
            for (unsigned x = 0; x < (1u << kRootBits); ++x) root_[x] = rootEntry(x);
        }
    }

    // Walks the bits of bytes [from, to); returns false when n values are out (stopping
    // inside that range), true when the range was walked whole.
    bool walk(qint64 from, qint64 to, uchar*& out, qint64& remaining) {
        if (byteMap_) {
            Q_ASSERT(node_ == 0);
            const qint64 take = std::min(remaining, to - from);
            const uchar* in = s_ + from;
            for (qint64 i = 0; i < take; ++i) out[i] = map_[in[i]];
            xor_ ^= xorOf(out, take);
            out += take;
            remaining -= take;
            return remaining > 0;
        }
        qint64 bit = from * 8;
        const qint64 end = to * 8;
        uchar* o = out;
        qint64 left = remaining;
        while (bit < end) {
            if (root_ && node_ == 0) {
                bit = fastWalk(bit, end, o, left);
                if (bit >= end) break;
            }
            // One bit, exactly as the walk goes.
            const int c = tree_.child(node_, (s_[bit >> 3] >> (bit & 7)) & 1);
            ++bit;
            if (c < 0) subscriptOutOfRange(kDecodeByteSource);
            if (tree_.value[c] >= 0) {
                *o++ = uchar(tree_.value[c]);
                xor_ ^= quint32(tree_.value[c]);
                node_ = 0;
                if (--left == 0) break;
            } else {
                node_ = c;
            }
        }
        out = o;
        remaining = left;
        return left > 0;
    }

    // The exclusive or of every value walked out so far.
    quint8 checksum() const { return quint8(xor_ ^ (xor_ >> 8) ^ (xor_ >> 16) ^ (xor_ >> 24)); }

private:
    static constexpr int kRootBits = 12;
    static constexpr quint32 kSlow = 0;  // an entry that takes no bits
    static constexpr int kLookups = 4;   // per refill: 4 * 12 bits fit the 56 a refill gives

    // From the root at `bit`, takes whole root-table entries while their bits surely lie
    // before `end`, at least one entry's worth of values is still wanted, and the 8-byte
    // reads stay inside the stream. Returns the bit where it stopped, at the root.
    qint64 fastWalk(qint64 bit, qint64 end, uchar*& out, qint64& left) {
        const uchar* p = s_ + (bit >> 3);
        const uchar* const readEnd = readEnd_;
        quint64 buf = 0;
        unsigned count = 0;
        auto refill = [&] {
            buf |= qFromLittleEndian<quint64>(p) << count;
            p += (63 - count) >> 3;
            count |= 56;
        };
        if (p > readEnd) return bit;
        refill();
        buf >>= bit & 7;
        count -= unsigned(bit & 7);
        uchar* o = out;
        qint64 want = left;
        quint32 x = xor_;
        const quint64 mask = (quint64(1) << kRootBits) - 1;
        const quint32* table = root_.get();
        // One root-table entry. The walk is one long chain of these table reads, so the
        // loop below does four of them in a row.
        auto step = [&]() -> bool {
            const quint32 e = table[buf & mask];
            if (e == kSlow) return false;
            // The bytes past the values are 0, and are overwritten by the next values.
            const quint32 symbols = qToLittleEndian(e >> 8);
            std::memcpy(o, &symbols, 4);
            x ^= e >> 8;
            const unsigned values = (e >> 6) & 3;
            o += values;
            want -= values;
            buf >>= e & 63;  // the bits taken: the shift reads only those low bits
            count -= e & 63;
            return true;
        };
        static_assert(kLookups == 4);
        // Bits taken so far: (p - s_) * 8 - count.
        while (p <= readEnd && want > 3 * kLookups &&
               (p - s_) * 8 - count + kLookups * kRootBits <= end) {
            refill();
            if (!step() || !step() || !step() || !step()) break;
        }
        out = o;
        left = want;
        xor_ = x;
        return (p - s_) * 8 - count;
    }

    // Bits taken (bits 0-5), number of values (6-7), the values (8-31); kSlow when no
    // value completes or a bit meets a missing child.
    quint32 rootEntry(unsigned x) const {
        quint32 symbols = 0, count = 0, taken = 0;
        int node = 0;
        for (unsigned k = 0; k < unsigned(kRootBits) && count < 3; ++k) {
            const int c = tree_.child(node, (x >> k) & 1);
            if (c < 0) return kSlow;
            if (tree_.value[c] >= 0) {
                symbols |= quint32(tree_.value[c]) << (8 * count);
                ++count;
                taken = k + 1;
                node = 0;
            } else {
                node = c;
            }
        }
        if (count == 0) return kSlow;
        return taken | (count << 6) | (symbols << 8);
    }

    const DecodeTree& tree_;
    const uchar* s_;
    const uchar* readEnd_;  // the last place an 8-byte read may start
    int node_ = 0;
    quint32 xor_ = 0;
    bool byteMap_ = false;
    std::array<uchar, 256> map_{};
    std::unique_ptr<quint32[]> root_;
};

QByteArray decode(const uchar* s, qint64 L, ProgressSink& progress) {
    if (L < 4) subscriptOutOfRange(kDecodeByteSource);
    if (std::memcmp(s, kStoredTag, 4) == 0)
        return QByteArray(reinterpret_cast<const char*>(s) + 4, L - 4);
    if (std::memcmp(s, kCodedTag, 4) != 0)
        throw RuntimeError(clsHuffman::ErrorNumber,
                           QStringLiteral("The data either was not compressed with HE3 or is "
                                          "corrupt (identification string not found)"),
                           QStringLiteral("HuffmanDecode()"));
    if (L < kHeaderSize) subscriptOutOfRange(kDecodeByteSource);
    const quint8 checksum = s[4];
    const qint64 n = qFromLittleEndian<qint32>(s + 5);
    const int pairs = std::max<int>(qFromLittleEndian<qint16>(s + 9), 0);
    if (n < 0) subscriptOutOfRange(kDecodeByteSource);

    QByteArray result;
    quint8 x = 0;
    if (n > 0) {
        qint64 pos = kHeaderSize;
        if (pos + 2 * qint64(pairs) > L) subscriptOutOfRange(kDecodeByteSource);
        std::array<quint8, 256> length{};
        for (int k = 0; k < pairs; ++k, pos += 2) length[s[pos]] = s[pos + 1];

        DecodeTree tree;
        const qint64 tableStart = pos;
        qint64 bit = 0;
        for (int v = 0; v < 256; ++v) {
            if (!length[v]) continue;
            if ((tableStart + (bit + length[v] + 7) / 8) > L)
                subscriptOutOfRange(kDecodeByteSource);
            int node = 0;
            for (int k = 0; k < length[v]; ++k, ++bit)
                node = tree.grow(node, (s[tableStart + (bit >> 3)] >> (bit & 7)) & 1);
            tree.value[node] = qint16(v);
        }
        const qint64 dataStart = tableStart + (bit + 7) / 8;

        // Every value takes at least one bit, so the data part bounds the output.
        const qint64 capacity = std::min(n, 8 * (L - dataStart));
        result = freshBuffer(capacity);
        uchar* out = reinterpret_cast<uchar*>(result.data());
        qint64 remaining = n;
        const bool allCodesOf8Bits =
            std::all_of(length.begin(), length.end(), [](quint8 l) { return l == 8; });
        DataWalker walker(tree, allCodesOf8Bits, s, L, L - dataStart);
        // Progress is reported after each byte whose 1-based place in the stream is a
        // multiple of 10000, unless the last value ended inside that byte.
        for (qint64 i = dataStart; i < L;) {
            const qint64 blockEnd = std::min(L, (i / 10000 + 1) * 10000);
            if (!walker.walk(i, blockEnd, out, remaining)) break;
            if (blockEnd % 10000 == 0) progress.at(89 * quint64(blockEnd), quint64(L));
            i = blockEnd;
        }
        // A stream that ends before all its values is refused even when the bytes it does
        // hold happen to match the checksum.
        if (remaining > 0) checksumMismatch();
        x = walker.checksum();
    }

    // The checksum was taken while walking; its phase still reports its progress.
    for (qint64 i = 0; i < n; i += 10000)
        progress.at(11 * quint64(i) + 89 * quint64(n), quint64(n));
    if (x != checksum) checksumMismatch();
    result.resize(n);
    return result;
}

// ---- files ----

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A path names an existing file when its length can be read.
bool FileExists(const QString& path) {
    std::error_code ec;
    (void)std::filesystem::file_size(fsPath(path), ec);
    return !ec;
}

// Reads a whole file; an empty one is refused as the array it would fill has no element.
QByteArray readWholeFile(const QString& path, const QString& source, qint64 limit) {
    tolvane::Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw tolvane::FileError(errno, source);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw tolvane::FileError(errno, source);
    if (!S_ISREG(st.st_mode)) throw tolvane::FileError(EISDIR, source);
    if (st.st_size == 0) subscriptOutOfRange(source);
    if (limit >= 0 && st.st_size > limit)
        throw RuntimeError(6,
                           QStringLiteral("Overflow: the file holds %1 bytes, more than the %2 a "
                                          "backup can hold")
                               .arg(qint64(st.st_size))
                               .arg(limit),
                           source);
    QByteArray data(qint64(st.st_size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < data.size()) {
        const ssize_t r = ::read(fd.get(), data.data() + got, size_t(data.size() - got));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw tolvane::FileError(errno, source);
        }
        if (r == 0) break;  // shrank while being read
        got += r;
    }
    if (got == 0) subscriptOutOfRange(source);
    data.resize(got);
    return data;
}

}  // namespace

clsHuffman::clsHuffman(QObject* parent) : QObject(parent) {}

void clsHuffman::EncodeByte(QByteArray& ByteArray, qint64 ByteLen) {
    if (ByteLen < 0 || ByteLen > ByteArray.size()) subscriptOutOfRange(kEncodeByteSource);
    if (ByteLen > MaxInputLength)
        throw RuntimeError(6,
                           QStringLiteral("Overflow: %1 bytes are more than the %2 a backup can "
                                          "hold")
                               .arg(ByteLen)
                               .arg(MaxInputLength),
                           kEncodeByteSource);
    // A shallow copy keeps the input alive even if a Progress handler reassigns ByteArray.
    const QByteArray input = ByteArray;
    ProgressSink progress(this);
    QByteArray stream =
        encode(reinterpret_cast<const uchar*>(input.constData()), ByteLen, progress);
    const bool coded = stream.startsWith(QByteArrayView(kCodedTag, 4));
    ByteArray = std::move(stream);
    if (coded) progress.finish();
}

void clsHuffman::DecodeByte(QByteArray& ByteArray, qint64 ByteLen) {
    if (ByteLen < 0 || ByteLen > ByteArray.size()) subscriptOutOfRange(kDecodeByteSource);
    const QByteArray stream = ByteArray;
    ProgressSink progress(this);
    QByteArray result =
        decode(reinterpret_cast<const uchar*>(stream.constData()), ByteLen, progress);
    const bool coded = std::memcmp(stream.constData(), kCodedTag, 4) == 0;
    ByteArray = std::move(result);
    if (coded) progress.finish();
}

QString clsHuffman::EncodeString(const QString& Text) {
    QByteArray bytes = Text.toLatin1();
    EncodeByte(bytes, bytes.size());
    return QString::fromLatin1(bytes);
}

QString clsHuffman::DecodeString(const QString& Text) {
    QByteArray bytes = Text.toLatin1();
    DecodeByte(bytes, bytes.size());
    return QString::fromLatin1(bytes);
}

bool clsHuffman::MayBeginStream(const QByteArray& head) {
    if (head.isEmpty()) return false;
    const qsizetype n = std::min<qsizetype>(head.size(), 4);
    return std::memcmp(head.constData(), kStoredTag, size_t(n)) == 0 ||
           std::memcmp(head.constData(), kCodedTag, size_t(n)) == 0;
}

void clsHuffman::EncodeFileOrThrow(const QString& SourceFile, const QString& DestFile) {
    if (!FileExists(SourceFile))
        throw RuntimeError(ErrorNumber, QStringLiteral("Source file does not exist"),
                           kEncodeFileSource);
    EncodeToFileOrThrow(readWholeFile(SourceFile, kEncodeFileSource, MaxInputLength), DestFile);
}

void clsHuffman::EncodeToFileOrThrow(QByteArray Data, const QString& DestFile) {
    if (Data.isEmpty()) subscriptOutOfRange(kEncodeFileSource);
    EncodeByte(Data, Data.size());
    tolvane::WriteFileReplacing(DestFile, Data, kEncodeFileSource);
}

bool clsHuffman::EncodeFile(const QString& SourceFile, const QString& DestFile) {
    try {
        EncodeFileOrThrow(SourceFile, DestFile);
        return true;
    } catch (const std::exception& ex) {
        ReportEncodeError(tolvane::AsRuntimeError(ex));
    }
    return false;
}

void clsHuffman::ReportEncodeError(const RuntimeError& e) {
    if (e.number() == 71) {
        tolvane::MsgBox(QStringLiteral("There is no discette in drive A:\r\nPlease insert a "
                                       "disk to backup your data\r\n") +
                            e.description(),
                        tolvane::Buttons::Ok, tolvane::Icon::Exclamation);
    } else {
        tolvane::MsgBox(QString::number(e.number()) + QStringLiteral("\r\n") + e.description(),
                        tolvane::Buttons::Ok, tolvane::Icon::None);
    }
}

void clsHuffman::DecodeFileTo(const QString& SourceFile, const QString& DestFile) {
    if (!FileExists(SourceFile))
        throw RuntimeError(ErrorNumber, QStringLiteral("Source file does not exist"),
                           kDecodeFileSource);
    QByteArray data = readWholeFile(SourceFile, kDecodeFileSource, -1);
    DecodeByte(data, data.size());
    tolvane::WriteFileReplacing(DestFile, data, kDecodeFileSource);
}
