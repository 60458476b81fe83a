/*
 * Compiles a Like pattern once into tokens and then matches values against them. Pattern and value
 * are both case folded and split into UCS-4 code points, so comparison ignores case and each
 * character counts once. matches walks the value and the tokens together and remembers the last *
 * so it can retry from one character further on.
 */
#include "slips/likepattern.h"

#include <QList>

namespace tolvane {

LikePattern::LikePattern(const QString& pattern) {
    const QList<uint> p = pattern.toCaseFolded().toUcs4();
    for (qsizetype i = 0; i < p.size(); ++i) {
        const uint c = p[i];
        Token t;
        if (c == '*') {
            t.kind = Token::AnyText;
        } else if (c == '?') {
            t.kind = Token::AnyChar;
        } else if (c == '#') {
            t.kind = Token::Digit;
        } else if (c == '[' && p.indexOf(uint(']'), i + 1) > i) {
            const qsizetype close = p.indexOf(uint(']'), i + 1);
            qsizetype k = i + 1;
            if (close == k) {  // "[]" matches nothing at all: no token
                i = close;
                continue;
            }
            t.kind = Token::Set;
            // A ! leads a negated set only if something follows it, so "[!]" is a set holding the
            // character ! itself.
            if (p[k] == '!' && close > k + 1) {
                t.negated = true;
                ++k;
            }
            for (; k < close; ++k) {
                // A range needs a character after the dash before the ], so in "[a-c-]" the ranges
                // are a to c and - alone.
                if (k + 2 < close && p[k + 1] == '-') {
                    t.ranges.push_back({p[k], p[k + 2]});
                    k += 2;
                } else {
                    t.ranges.push_back({p[k], p[k]});
                }
            }
            i = close;
        } else {
            t.kind = Token::Literal;
            t.ch = c;
        }
        tokens_.push_back(std::move(t));
    }
}

bool LikePattern::matches(const QString& value) const {
    const QList<uint> v = value.toCaseFolded().toUcs4();
    const qsizetype m = qsizetype(tokens_.size());
    qsizetype p = 0, s = 0, starP = -1, starS = 0;
    while (s < v.size()) {
        if (p < m && tokens_[size_t(p)].kind == Token::AnyText) {
            starP = p++;
            starS = s;
        } else if (p < m && tokens_[size_t(p)].matchesOne(v[s])) {
            ++p;
            ++s;
        } else if (starP >= 0) {
            // Backtrack: the last * takes one more value character, and the tokens after it are
            // tried again from there.
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    while (p < m && tokens_[size_t(p)].kind == Token::AnyText) ++p;
    return p == m;
}

bool LikePattern::Token::matchesOne(uint c) const {
    switch (kind) {
    case Literal: return c == ch;
    case AnyChar: return true;
    case Digit: return c >= '0' && c <= '9';
    case Set: {
        bool in = false;
        for (const auto& [lo, hi] : ranges)
            if (c >= lo && c <= hi) in = true;
        // Negation flips membership, so [!0-9] matches any character that is not a digit.
        return in != negated;
    }
    case AnyText: break;
    }
    return false;
}

}  // namespace tolvane
