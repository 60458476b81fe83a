#include "core/accountnames.h"

#include <unicode/unorm2.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <functional>
#include <memory>

namespace tolvane {

namespace {

const UChar* utf16(const QString& text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

// Runs an ICU function that writes into a buffer, growing the buffer once when it is short.
QString intoBuffer(qsizetype guess,
                   const std::function<int32_t(UChar*, int32_t, UErrorCode*)>& write) {
    QString out(guess, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = write(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(n);
        status = U_ZERO_ERROR;
        n = write(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    }
    if (U_FAILURE(status)) return {};
    out.resize(n);
    return out;
}

// Compatibility forms to their plain characters, full case folding (ß folds to ss), and
// invisible characters removed: the Unicode folding meant for telling identifiers apart.
QString foldCompatibleCase(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* fold = unorm2_getNFKCCasefoldInstance(&status);
    if (U_FAILURE(status)) return text.toCaseFolded();
    const QString out =
        intoBuffer(text.size() * 3 + 8, [&](UChar* dest, int32_t cap, UErrorCode* s) {
            return unorm2_normalize(fold, utf16(text), int32_t(text.size()), dest, cap, s);
        });
    return out.isNull() && !text.isEmpty() ? text.toCaseFolded() : out;
}

struct SpoofCheckerClose {
    void operator()(USpoofChecker* c) const { uspoof_close(c); }
};

// What a text looks like: characters that look alike (a Cyrillic е and a Latin e) give the
// same result. Empty when the look-alike tables cannot be read.
QString lookOf(const QString& text) {
    // A checker may serve several threads once it is set up.
    static const std::unique_ptr<USpoofChecker, SpoofCheckerClose> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* c = uspoof_open(&status);
        if (U_FAILURE(status)) {
            if (c) uspoof_close(c);
            c = nullptr;
        }
        return std::unique_ptr<USpoofChecker, SpoofCheckerClose>(c);
    }();
    if (!checker) return {};
    return intoBuffer(text.size() * 2 + 8, [&](UChar* dest, int32_t cap, UErrorCode* s) {
        return uspoof_getSkeleton(checker.get(), 0, utf16(text), int32_t(text.size()), dest, cap,
                                  s);
    });
}

}  // namespace

QString nameKey(const QString& name) {
    // Folding may turn a character into a blank (an ideographic space) or drop one between
    // blanks, so blanks are counted again after it.
    return foldCompatibleCase(name.simplified()).simplified();
}

bool sameName(const QString& a, const QString& b) {
    return nameKey(a) == nameKey(b);
}

bool looksLikeSuperUser(const QString& name) {
    static const QString superUser = nameKey(kSuperUserPosition);
    const QString key = nameKey(name);
    if (key == superUser) return true;
    const QString look = lookOf(key);
    return !look.isEmpty() && look == lookOf(superUser);
}

QString shownPositionName(const QString& name) {
    if (name == kSuperUserPosition || !looksLikeSuperUser(name)) return name;
    QString shown;
    for (const char32_t c : name.toUcs4()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            shown += QChar(char16_t(c));
        else
            shown +=
                QStringLiteral("[U+%1]").arg(QString::number(c, 16).toUpper(), 4, QLatin1Char('0'));
    }
    return shown;
}

std::optional<Row> firstUserNamed(Database& db, const QString& name,
                                  std::optional<qint64> exceptUserId) {
    const QString key = nameKey(name);
    if (key.isEmpty()) return std::nullopt;
    std::optional<Row> found;
    db.forEach(QStringLiteral("SELECT UserID, UserName, UserFullName, UserPosition, Password "
                              "FROM Users ORDER BY UserID"),
               {}, [&](const Row& r) {
                   const QVariant& id = r.at(0);
                   if (exceptUserId && !isNull(id) && id.toLongLong() == *exceptUserId) return true;
                   if (isNull(r.at(1)) || nameKey(r.at(1).toString()) != key) return true;
                   found = r;
                   return false;
               });
    return found;
}

}  // namespace tolvane
