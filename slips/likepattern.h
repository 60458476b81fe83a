#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace tolvane {

// Jet's Like on one value: * any text, ? any one character, # any one digit, [list] and
// [!list] with ranges a-z; case-blind. A [ without its ] stands for itself.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);
    bool matches(const QString& value) const;

private:
    struct Token {
        enum Kind { Literal, AnyChar, Digit, AnyText, Set } kind = Literal;
        uint ch = 0;
        bool negated = false;
        std::vector<std::pair<uint, uint>> ranges;
        bool matchesOne(uint c) const;
    };
    std::vector<Token> tokens_;
};

}  // namespace tolvane
