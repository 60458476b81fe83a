#pragma once

// Reads back what a test needs of a written .xlsx: the first sheet's cells with their kinds and
// styles, its column settings, and the fonts and number formats of the styles. The package is
// a zip file; its parts are found through the zip's central directory and inflated with zlib,
// so the tests need no unzip program and no spreadsheet library.

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QXmlStreamReader>
#include <QtEndian>

namespace xlsx {

struct Cell {
    QString type;   // the t attribute: "" or "n" number, "s" shared, "inlineStr", "str", "b"
    int style = 0;  // index into the cell formats
    QString value;  // the number, or the text of a text cell
    bool formula = false;
};

struct Column {
    int min = 0, max = 0;  // 1-based, inclusive
    double width = 0;
    bool customWidth = false;
    int style = 0;
};

struct Format {
    bool bold = false;
    QString numberFormat;  // "" for General
};

struct Workbook {
    QString error;                 // empty when the file was read
    QHash<QString, Cell> cells;    // by reference, "B3"
    QList<Column> columns;
    QList<Format> formats;         // the cell formats (cellXfs), in order
    QStringList parts;             // names in the package

    const Cell* cell(const QString& ref) const {
        auto it = cells.constFind(ref);
        return it == cells.constEnd() ? nullptr : &*it;
    }
    // The cell's format; cells without a style attribute use format 0.
    Format formatOf(const Cell& c) const { return c.style < formats.size() ? formats[c.style] : Format{}; }
    // The settings of a 1-based column; none when no <col> covers it.
    const Column* column(int n) const {
        for (const Column& c : columns)
            if (n >= c.min && n <= c.max) return &c;
        return nullptr;
    }
};

// "C12" for column 3, row 12.
inline QString ref(int column, int row) {
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

namespace detail {

inline quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
inline quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The parts of a zip file by name, inflated; empty when the file is not a readable zip.
inline QHash<QString, QByteArray> unzip(const QByteArray& zip, QString* error) {
    QHash<QString, QByteArray> parts;
    qsizetype end = -1;
    for (qsizetype i = zip.size() - 22; i >= 0 && i >= zip.size() - 22 - 65535; --i)
        if (u32(zip, i) == 0x06054b50) {
            end = i;
            break;
        }
    if (end < 0) {
        *error = "no end of central directory";
        return {};
    }
    const int entries = u16(zip, end + 10);
    qsizetype at = u32(zip, end + 16);
    for (int e = 0; e < entries; ++e) {
        if (at + 46 > zip.size() || u32(zip, at) != 0x02014b50) {
            *error = "bad central directory";
            return {};
        }
        const int method = u16(zip, at + 10);
        const quint32 packed = u32(zip, at + 20), size = u32(zip, at + 24);
        const int nameLength = u16(zip, at + 28), extra = u16(zip, at + 30), comment = u16(zip, at + 32);
        const quint32 local = u32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + extra + comment;
        if (u32(zip, local) != 0x04034b50) {
            *error = "bad local header for " + name;
            return {};
        }
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        const QByteArray raw = zip.mid(data, packed);
        if (method == 0) {
            parts.insert(name, raw);
            continue;
        }
        if (method != 8) {
            *error = "unknown compression for " + name;
            return {};
        }
        QByteArray out(qsizetype(size), '\0');
        z_stream z{};
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
        z.avail_in = uInt(raw.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            *error = "zlib";
            return {};
        }
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (rc != Z_STREAM_END || z.total_out != size) {
            *error = "cannot inflate " + name;
            return {};
        }
        parts.insert(name, out);
    }
    return parts;
}

// The text of an <si> or <is> element: its <t> children joined.
inline QString textOf(QXmlStreamReader& x) {
    const QString end = x.name().toString();
    QString out;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == end) break;
        if (x.isStartElement() && x.name() == QLatin1String("t")) out += x.readElementText();
    }
    return out;
}

}  // namespace detail

inline Workbook read(const QString& path) {
    Workbook wb;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        wb.error = "cannot open " + path;
        return wb;
    }
    const QHash<QString, QByteArray> parts = detail::unzip(f.readAll(), &wb.error);
    if (!wb.error.isEmpty()) return wb;
    wb.parts = parts.keys();

    QStringList shared;
    {
        QXmlStreamReader x(parts.value("xl/sharedStrings.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
                shared << detail::textOf(x);
    }
    {
        QList<bool> fontBold;
        QHash<int, QString> numberFormats;
        QXmlStreamReader x(parts.value("xl/styles.xml"));
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            const QString n = x.name().toString();
            if (n == "fonts" || n == "cellXfs" || n == "cellStyleXfs" || n == "numFmts") section = n;
            if (n == "numFmt")
                numberFormats.insert(x.attributes().value("numFmtId").toInt(),
                                     x.attributes().value("formatCode").toString());
            if (n == "font" && section == "fonts") fontBold << false;
            if (n == "b" && section == "fonts" && !fontBold.isEmpty()) {
                const auto val = x.attributes().value("val");
                fontBold.last() = val.isEmpty() || val == QLatin1String("1") || val == QLatin1String("true");
            }
            if (n == "xf" && section == "cellXfs") {
                const int font = x.attributes().value("fontId").toInt();
                const int num = x.attributes().value("numFmtId").toInt();
                Format fmt;
                fmt.bold = font < fontBold.size() && fontBold[font];
                fmt.numberFormat = num == 0 ? QString() : numberFormats.value(num, QString::number(num));
                wb.formats << fmt;
            }
        }
    }
    const QString sheet = parts.contains("xl/worksheets/sheet1.xml") ? "xl/worksheets/sheet1.xml" : QString();
    if (sheet.isEmpty()) {
        wb.error = "no first sheet";
        return wb;
    }
    QXmlStreamReader x(parts.value(sheet));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("col")) {
            Column c;
            const auto a = x.attributes();
            c.min = a.value("min").toInt();
            c.max = a.value("max").toInt();
            c.width = a.value("width").toDouble();
            c.customWidth = a.value("customWidth") == QLatin1String("1");
            c.style = a.value("style").toInt();
            wb.columns << c;
        } else if (x.name() == QLatin1String("c")) {
            Cell c;
            const QString r = x.attributes().value("r").toString();
            c.type = x.attributes().value("t").toString();
            c.style = x.attributes().value("s").toInt();
            while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                x.readNext();
                if (!x.isStartElement()) continue;
                if (x.name() == QLatin1String("f")) {
                    c.formula = true;
                } else if (x.name() == QLatin1String("v")) {
                    c.value = x.readElementText();
                    if (c.type == "s") c.value = shared.value(c.value.toInt());
                } else if (x.name() == QLatin1String("is")) {
                    c.value = detail::textOf(x);
                }
            }
            wb.cells.insert(r, c);
        }
    }
    if (x.hasError()) wb.error = x.errorString();
    return wb;
}

}  // namespace xlsx
