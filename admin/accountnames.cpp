#include "admin/accountnames.h"

#include <unicode/stringoptions.h>
#include <unicode/ustring.h>
#include <tuple>
#include <utility>

namespace tolvane {

namespace {

// Full case folding, which may lengthen the text (ß folds to ss); Qt's own folding is the
// simple one, one character for one.
QString foldCase(const QString& text) {
    auto fold = [&](QString& out) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                        reinterpret_cast<const UChar*>(text.utf16()),
                                        int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
        return std::pair{n, status};
    };
    QString out(text.size() * 3, Qt::Uninitialized);
    auto [n, status] = fold(out);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(n);
        std::tie(n, status) = fold(out);
    }
    if (U_FAILURE(status)) return text.toCaseFolded();
    out.resize(n);
    return out;
}

}  // namespace

QString nameKey(const QString& name) {
    // Canonically equivalent spellings (a precomposed Ö or O with a combining diaeresis) are
    // one name too.
    const QString decomposed = name.trimmed().normalized(QString::NormalizationForm_D);
    return foldCase(decomposed).normalized(QString::NormalizationForm_D);
}

bool sameName(const QString& a, const QString& b) {
    return nameKey(a) == nameKey(b);
}

}  // namespace tolvane
