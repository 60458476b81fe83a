#include "slips/statementexport.h"

#include "core/numbers.h"
#include "core/runtimeerror.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cmath>

namespace tolvane {

namespace {

const QString kSource = QStringLiteral("StatementExport");
constexpr int kSheetColumns = kStatementColumns - 1;  // the hidden identifier stays out
constexpr lxw_row_t kFirstDataRow = 3;
constexpr double kLongestWidth = 255;  // the widest column a sheet allows

void check(lxw_error e) {
    if (e != LXW_NO_ERROR)
        throw RuntimeError(1004, QStringLiteral("The spreadsheet could not be written: %1")
                                     .arg(QString::fromUtf8(lxw_strerror(e))),
                           kSource);
}

lxw_datetime dateTimeOf(const QDate& d) {
    lxw_datetime t{};
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd-MM-yyyy")); }

// A number cell as the list shows it; whole numbers, the usual case, without the general
// number form's formatting cost.
QString shownNumber(const StatementCell& cell) {
    const double v = cell.number;
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        const QString whole = QString::number(qint64(v));
        return cell.twoDecimals ? whole + QStringLiteral(".00") : whole;
    }
    return cell.twoDecimals ? TwoDecimals(v) : NumberForm(v);
}

// Frees the workbook if writing stops before it is closed; the half-written file is removed.
struct WorkbookGuard {
    lxw_workbook* wb;
    QString path;
    ~WorkbookGuard() {
        if (!wb) return;
        workbook_close(wb);
        QFile::remove(path);
    }
};

}  // namespace

double FittedColumnWidth(const QString& text) {
    // Pixel widths of a bold 11-point sans font by kind of character; a character unit of the
    // sheet is one digit, 7 pixels, and a column keeps a few pixels of margin.
    double pixels = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case 'i': case 'l': case 'j': case 'I': case '.': case ',': case ':': case ';':
        case '|': case '!': case '\'': case ' ':
            pixels += 3.5;
            break;
        case 'f': case 't': case 'r': case '-': case '(': case ')': case '[': case ']':
        case '/': case '\\': case '"': case '`':
            pixels += 5;
            break;
        case 'm': case 'w': case 'M': case 'W': case '@': case '%':
            pixels += 11;
            break;
        default:
            pixels += (c >= '0' && c <= '9') ? 7 : ch.isUpper() ? 8.5 : 7;
        }
    }
    return std::min(kLongestWidth, std::ceil((pixels + 9) / 7.0 * 4) / 4);
}

QString NewStatementWorkbookPath(const QDate& fromDate, const QDate& toDate) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    if (!QDir().mkpath(folder))
        throw RuntimeError(75,
                           QStringLiteral("Path/File access error: the folder %1 cannot be made.")
                               .arg(QDir::toNativeSeparators(folder)),
                           kSource);
    const QString name =
        QStringLiteral("Statement %1 to %2").arg(dateText(fromDate), dateText(toDate));
    // An earlier export of the period keeps its file: it may be open in the spreadsheet program.
    // The name is taken by making the file, so two exports at once never share one.
    for (int n = 1; n < 10000; ++n) {
        const QString path = QDir(folder).filePath(
            (n == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(n)) + QStringLiteral(".xlsx"));
        if (QFileInfo::exists(path)) continue;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
        if (!QFileInfo::exists(path))
            throw RuntimeError(75,
                               QStringLiteral("Path/File access error: %1 (%2)")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()),
                               kSource);
    }
    throw RuntimeError(58,
                       QStringLiteral("File already exists: %1")
                           .arg(QDir::toNativeSeparators(QDir(folder).filePath(name))),
                       kSource);
}

void WriteStatementWorkbook(const QString& path, const StatementRows& rows, const QDate& fromDate,
                            const QDate& toDate) {
    if (rows.size() > qint64(LXW_ROW_MAX) - qint64(kFirstDataRow)) {
        QFile::remove(path);
        throw RuntimeError(1004,
                           QStringLiteral("The statement has %1 rows; a sheet holds at most %2.")
                               .arg(rows.size())
                               .arg(qint64(LXW_ROW_MAX) - qint64(kFirstDataRow)),
                           kSource);
    }

    std::array<double, kSheetColumns> widths{};
    auto fit = [&](int sheetColumn, const QString& text) {
        widths[size_t(sheetColumn)] = std::max(widths[size_t(sheetColumn)], FittedColumnWidth(text));
    };
    const QStringList title = {QString(), QStringLiteral("STATEMENT"), QStringLiteral("FROM: "),
                               dateText(fromDate), QStringLiteral(" To: "), dateText(toDate)};
    const double dateWidth = FittedColumnWidth(dateText(fromDate));

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to the file as written, whatever the length
    const QByteArray file = QFile::encodeName(path);
    WorkbookGuard guard{workbook_new_opt(file.constData(), &options), path};
    lxw_workbook* wb = guard.wb;
    if (!wb)
        throw RuntimeError(75, QStringLiteral("Path/File access error: %1").arg(path), kSource);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* boldDate = workbook_add_format(wb);
    format_set_bold(boldDate);
    format_set_num_format(boldDate, "dd-mm-yyyy");
    lxw_format* boldMoney = workbook_add_format(wb);
    format_set_bold(boldMoney);
    format_set_num_format(boldMoney, "0.00");
    if (!ws || !bold || !boldDate || !boldMoney) check(LXW_ERROR_MEMORY_MALLOC_FAILED);

    auto text = [&](lxw_row_t r, lxw_col_t c, const QString& s) {
        // Written as a string, never as a formula, also when it begins with "=".
        check(worksheet_write_string(ws, r, c, s.toUtf8().constData(), bold));
    };
    auto date = [&](lxw_row_t r, lxw_col_t c, const QDate& d) {
        lxw_datetime t = dateTimeOf(d);
        check(worksheet_write_datetime(ws, r, c, &t, boldDate));
    };

    for (int c = 0; c < title.size(); ++c) fit(c, title[c]);
    text(0, 0, title[0]);
    text(0, 1, title[1]);
    text(0, 2, title[2]);
    date(0, 3, fromDate);
    text(0, 4, title[4]);
    date(0, 5, toDate);
    for (int c = 1; c < kStatementColumns; ++c) {
        const QString header = QString::fromLatin1(statementColumn(c).header);
        text(2, lxw_col_t(c - 1), header);
        fit(c - 1, header);
    }

    for (qint64 r = 0; r < rows.size(); ++r) {
        const lxw_row_t row = lxw_row_t(kFirstDataRow + r);
        for (int c = 1; c < kStatementColumns; ++c) {
            const lxw_col_t col = lxw_col_t(c - 1);
            const StatementCell cell = rows.cell(r, c);
            switch (cell.kind) {
            case StatementCell::Empty: check(worksheet_write_blank(ws, row, col, bold)); break;
            case StatementCell::Text:
                text(row, col, cell.text);
                fit(col, cell.text);
                break;
            case StatementCell::Date:
                date(row, col, cell.date);
                widths[col] = std::max(widths[col], dateWidth);
                break;
            case StatementCell::Number:
                check(worksheet_write_number(ws, row, col, cell.number,
                                             cell.twoDecimals ? boldMoney : bold));
                fit(col, shownNumber(cell));
                break;
            }
        }
    }
    // The statement's columns bold, their empty cells included, and as wide as their contents
    // need; the columns after them keep the sheet's defaults, so the used range ends with the
    // statement. The column settings go ahead of the rows in the file, but the library places
    // them there on closing.
    for (int c = 0; c < kSheetColumns; ++c)
        check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[size_t(c)], bold));

    guard.wb = nullptr;
    if (const lxw_error e = workbook_close(wb); e != LXW_NO_ERROR) {
        QFile::remove(path);
        check(e);
    }
}

}  // namespace tolvane
