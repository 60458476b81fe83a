#pragma once

#include <QtGlobal>

// A small fast generator, so every benchmark run builds the same data.
struct Rng {
    quint64 s;
    quint64 next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int below(int n) { return int(next() % quint64(n)); }
};
