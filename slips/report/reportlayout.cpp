/*
 * Turns slip layouts held as JSON (a file, or the one compiled in as a resource) into ReportLayout
 * values, checking each key, type and range and throwing run-time error 20515 with the source, the
 * item and the fault. Rendering draws one page per data row. For each item, ItemShown decides from
 * the row's values whether it is drawn, FieldText turns a field's value into text by the item's
 * format, and fitText shrinks, wraps or shortens that text to stay inside the item's box.
 * Millimetre positions become device pixels through the device's logical DPI, shifted by the left
 * and top margins, with an unscaled painter.
 */
#include "slips/report/reportlayout.h"

#include "core/numbers.h"
#include "core/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>

#include <algorithm>

// Resources of a static library must be registered by hand.
static void initReportResources() { Q_INIT_RESOURCE(report); }

namespace tolvane {

namespace {

// Every parse error uses this code, as does a missing built-in layout.
constexpr long kBadLayout = 20515;  // a layout that cannot be read

// The message reads "source: where: what", for example `slip.json: item 3: "x" is missing`.
[[noreturn]] void bad(const QString& source, const QString& where, const QString& what) {
    throw RuntimeError(kBadLayout, QStringLiteral("%1: %2: %3").arg(source, where, what),
                       QStringLiteral("Report"));
}

// A missing key gives the fallback unless required. A key that is present must be a JSON number,
// so "10" written as text, or null, is an error.
double number(const QJsonObject& o, const char* key, const QString& src, const QString& where,
              bool required, double fallback = 0) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) {
        if (required) bad(src, where, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
        return fallback;
    }
    if (!v.isDouble())
        bad(src, where, QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
    return v.toDouble();
}

// As with number(): a missing optional key gives an empty text, but a present value that is not a
// string, such as null or 5, is an error.
QString text(const QJsonObject& o, const char* key, const QString& src, const QString& where,
             bool required) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) {
        if (required) bad(src, where, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
        return {};
    }
    if (!v.isString()) bad(src, where, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
    return v.toString();
}

// A missing or empty value gives the fallback. Otherwise the text must be a colour
// QColor::fromString accepts, such as "#ff0000" or "red".
QColor colour(const QJsonObject& o, const char* key, const QString& src, const QString& where,
              const QColor& fallback) {
    const QString s = text(o, key, src, where, false);
    if (s.isEmpty()) return fallback;
    const QColor c = QColor::fromString(s);
    if (!c.isValid()) bad(src, where, QStringLiteral("\"%1\" is not a colour").arg(s));
    return c;
}

// A missing key means no condition. Otherwise the value must be a non-empty array of non-empty
// strings.
QStringList fieldList(const QJsonObject& o, const char* key, const QString& src,
                      const QString& where) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return {};
    QStringList out;
    const QJsonArray a = v.toArray();
    for (const QJsonValue& name : a) {
        // Stopping at the first bad entry leaves out shorter than a, and the size check below
        // turns that into the error.
        if (!name.isString() || name.toString().isEmpty()) break;
        out << name.toString();
    }
    // A non-array value converts to an empty array, so it fails here as well.
    if (!v.isArray() || a.isEmpty() || out.size() != a.size())
        bad(src, where,
            QStringLiteral("\"%1\" must be a list of field names").arg(QLatin1String(key)));
    return out;
}

// A value that stands for something: not Null, not an empty text, not the number 0.
bool present(const Row& data, const QString& field) {
    const int i = data.indexOf(field);
    if (i < 0) return false;
    const QVariant v = data.at(i);
    if (isNull(v)) return false;
    if (v.metaType().id() == QMetaType::QString) return !v.toString().trimmed().isEmpty();
    return v.toDouble() != 0;
}

// The smallest type a value is shrunk to before it is shortened.
constexpr double kReadableFloorPt = 6;
// From a 10 pt size, this step tries 10, 9.75, … down to 6: seventeen sizes in each pass of
// fitText.
constexpr double kShrinkStepPt = 0.25;
// Millimetres kept free on the left and right of a text box.
constexpr double kTextInsetMm = 0.5;

// One line of text as the device draws it: fonts that stand in for the chosen one (another
// script's) count with their own height.
struct TextLine {
    QString text;
    double width = 0, ascent = 0, height = 0;
};

// With no wrapping and an effectively unlimited width, the whole text is one line. Its height and
// ascent include any fallback fonts it uses.
TextLine measured(const QString& text, const QFont& font, QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e9);
    layout.endLayout();
    return {text, line.naturalTextWidth(), line.ascent(), line.height()};
}

// The text's lines at the font's size, broken at words (or anywhere, where a word is wider
// than the box); each line's start in the text too.
QList<TextLine> wrapped(const QString& text, const QFont& font, double width, QPaintDevice* device,
                        QList<qsizetype>* starts = nullptr) {
    // The first pass only records where each line starts. Each slice is then measured again on its
    // own, trimmed so that the space at a break does not count in the width used for alignment.
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<qsizetype> begin;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        begin << line.textStart();
    }
    layout.endLayout();
    QList<TextLine> lines;
    for (qsizetype i = 0; i < begin.size(); ++i) {
        // A line ends where the next one starts; the last runs to the end of the text.
        const qsizetype end = i + 1 < begin.size() ? begin[i + 1] : text.size();
        lines << measured(text.mid(begin[i], end - begin[i]).trimmed(), font, device);
    }
    if (starts) *starts = begin;
    return lines;
}

double heightOf(const QList<TextLine>& lines) {
    double h = 0;
    for (const TextLine& l : lines) h += l.height;
    return h;
}

// Fits a text into its box: on one line in its own size or a smaller one down to the readable
// floor; else wrapped over lines that the box holds, likewise; else wrapped in the floor's
// size, the last line that fits ending in "…". No line runs past the box's width and no more
// lines are drawn than its height holds (one at least), so no text is drawn over another, and
// a value that cannot be shown whole says so.
QList<TextLine> fitText(const QString& text, QFont& font, const QSizeF& box, QPaintDevice* device) {
    // The font is changed in place. The caller is left with the size that was chosen and draws
    // with it.
    const double size = font.pointSizeF();
    // An item set smaller than the floor is never enlarged. For a 5 pt item each pass tries only 5
    // pt.
    const double floor = std::min(size, kReadableFloorPt);
    // The tolerance keeps rounding in the repeated subtraction from skipping the floor size
    // itself.
    for (double s = size; s >= floor - 1e-9; s -= kShrinkStepPt) {
        font.setPointSizeF(s);
        const TextLine one = measured(text, font, device);
        if (one.width <= box.width() && one.height <= box.height()) return {one};
    }
    // This pass is reached only when no size fits on one line. It again starts at the item's own
    // size, now wrapping to the box's width.
    for (double s = size; s >= floor - 1e-9; s -= kShrinkStepPt) {
        font.setPointSizeF(s);
        const QList<TextLine> lines = wrapped(text, font, box.width(), device);
        if (heightOf(lines) <= box.height()) return lines;
    }
    font.setPointSizeF(floor);
    QList<qsizetype> starts;
    QList<TextLine> lines = wrapped(text, font, box.width(), device, &starts);
    // At least one line is kept even when it is taller than the box. More are added while the
    // total height still fits.
    qsizetype room = 1;
    while (room < lines.size() && heightOf(lines.mid(0, room + 1)) <= box.height()) ++room;
    // All lines at the floor size fit, so nothing is cut.
    if (room == lines.size()) return lines;
    // The last line that fits takes the rest of the text, shortened to the box's width.
    lines.resize(room);
    // Example: five lines, of which three fit. The third line is rebuilt from its start to the end
    // of the text, then elided to the box's width, so it ends in "…".
    const QString rest = text.mid(starts[room - 1]).trimmed();
    lines.last() = measured(
        QFontMetricsF(font, device).elidedText(rest, Qt::ElideRight, box.width()), font, device);
    return lines;
}

// The font is taken by value because fitText resizes it.
void drawFitted(QPainter& p, const QRectF& r, QFont font, Qt::Alignment align,
                const QString& text) {
    // An empty text draws nothing. FieldText returns empty for a missing value, so no label is
    // left alone.
    if (text.isEmpty()) return;
    const QList<TextLine> lines = fitText(text, font, r.size(), p.device());
    double y = r.top();
    // Vertical placement uses the height of all lines together. Each line is then placed on its
    // own horizontally.
    if (align & Qt::AlignVCenter)
        y += (r.height() - heightOf(lines)) / 2;
    else if (align & Qt::AlignBottom)
        y += r.height() - heightOf(lines);
    p.setFont(font);
    for (const TextLine& line : lines) {
        double x = r.left();
        if (align & Qt::AlignHCenter)
            x += (r.width() - line.width) / 2;
        else if (align & Qt::AlignRight)
            x += r.width() - line.width;
        // drawText places the baseline at the given point, hence the ascent.
        p.drawText(QPointF(x, y + line.ascent), line.text);
        y += line.height;
    }
}

// Accepted formats are "", "number", "text", "number:0" to "number:6", and "date:" followed by a
// pattern. So "number:7", "number:x" and a bare "date:" are rejected.
bool validFormat(const QString& f) {
    if (f.isEmpty() || f == QLatin1String("number") || f == QLatin1String("text")) return true;
    if (f.startsWith(QLatin1String("number:"))) {
        bool ok = false;
        const int d = f.mid(7).toInt(&ok);
        return ok && d >= 0 && d <= 6;
    }
    return f.startsWith(QLatin1String("date:")) && f.size() > 5;
}

}  // namespace

ReportLayout ParseLayout(const QByteArray& json, const QString& src) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        bad(src, QStringLiteral("character %1").arg(err.offset), err.errorString());
    if (!doc.isObject()) bad(src, QStringLiteral("top"), QStringLiteral("the layout must be a JSON object"));
    const QJsonObject root = doc.object();
    ReportLayout layout;
    // A missing or non-text name falls back to the source name.
    layout.name = root.value(QLatin1String("name")).toString(src);
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    // toObject gives an empty object for a non-object, so the check is made on the raw value.
    if (!root.value(QLatin1String("page")).isObject())
        bad(src, QStringLiteral("page"), QStringLiteral("\"page\" is missing"));
    const QString pw = QStringLiteral("page");
    layout.pageWidth = number(page, "width", src, pw, true);
    layout.pageHeight = number(page, "height", src, pw, true);
    // Both sides must lie between 20 and 1000 mm; A4 (210 × 297) fits.
    if (layout.pageWidth < 20 || layout.pageHeight < 20 || layout.pageWidth > 1000 || layout.pageHeight > 1000)
        bad(src, pw, QStringLiteral("the page size must lie between 20 and 1000 mm"));
    const QJsonValue margins = page.value(QLatin1String("margins"));
    // Without "margins" the 10 mm defaults of ReportLayout stay.
    if (!margins.isUndefined()) {
        const QJsonArray m = margins.toArray();
        if (!margins.isArray() || m.size() != 4 || !m[0].isDouble() || !m[1].isDouble() ||
            !m[2].isDouble() || !m[3].isDouble())
            bad(src, pw, QStringLiteral("\"margins\" must be four numbers: left, top, right, bottom"));
        layout.marginLeft = m[0].toDouble();
        layout.marginTop = m[1].toDouble();
        layout.marginRight = m[2].toDouble();
        layout.marginBottom = m[3].toDouble();
    }
    const QString family = text(page, "font", src, pw, false);
    if (!family.isEmpty()) layout.fontFamily = family;

    const QJsonValue itemsValue = root.value(QLatin1String("items"));
    if (!itemsValue.isArray()) bad(src, QStringLiteral("items"), QStringLiteral("\"items\" must be a list"));
    const QJsonArray items = itemsValue.toArray();
    for (int i = 0; i < items.size(); ++i) {
        const QString where = QStringLiteral("item %1").arg(i + 1);
        if (!items[i].isObject()) bad(src, where, QStringLiteral("an item must be a JSON object"));
        const QJsonObject o = items[i].toObject();
        ReportItem item;
        const QString type = text(o, "type", src, where, true);
        static const QHash<QString, ReportItem::Kind> kinds = {
            {QStringLiteral("text"), ReportItem::Text}, {QStringLiteral("field"), ReportItem::Field},
            {QStringLiteral("line"), ReportItem::Line}, {QStringLiteral("box"), ReportItem::Box},
            {QStringLiteral("picture"), ReportItem::Picture}};
        if (!kinds.contains(type)) bad(src, where, QStringLiteral("unknown type \"%1\"").arg(type));
        item.kind = kinds.value(type);
        // The two endpoints become the rectangle's corners as given, unnormalised, so a line from
        // (50,10) to (10,10) keeps its direction in drawLine.
        if (item.kind == ReportItem::Line) {
            const double x1 = number(o, "x1", src, where, true), y1 = number(o, "y1", src, where, true);
            const double x2 = number(o, "x2", src, where, true), y2 = number(o, "y2", src, where, true);
            item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        } else {
            item.rect = QRectF(number(o, "x", src, where, true), number(o, "y", src, where, true),
                               number(o, "w", src, where, true), number(o, "h", src, where, true));
        }
        // "text" is required only for Text, "field" only for Field and "file" only for Picture.
        // The format is checked for every kind.
        item.text = text(o, "text", src, where, item.kind == ReportItem::Text);
        item.field = text(o, "field", src, where, item.kind == ReportItem::Field);
        item.format = text(o, "format", src, where, false);
        if (!validFormat(item.format)) bad(src, where, QStringLiteral("unknown format \"%1\"").arg(item.format));
        item.file = text(o, "file", src, where, item.kind == ReportItem::Picture);
        item.fontSize = number(o, "size", src, where, false, 10);
        // Sizes above 0 and up to 200 points are accepted.
        if (item.fontSize <= 0 || item.fontSize > 200) bad(src, where, QStringLiteral("\"size\" is out of range"));
        // A bold or italic value that is not a JSON boolean counts as false, with no error.
        item.bold = o.value(QLatin1String("bold")).toBool(false);
        item.italic = o.value(QLatin1String("italic")).toBool(false);
        const QString align = text(o, "align", src, where, false);
        // With no "align", or "left", the struct's default of left and vertically centred stays.
        // Center and right are also vertically centred.
        if (align == QLatin1String("center")) item.align = Qt::AlignHCenter | Qt::AlignVCenter;
        else if (align == QLatin1String("right")) item.align = Qt::AlignRight | Qt::AlignVCenter;
        else if (!align.isEmpty() && align != QLatin1String("left"))
            bad(src, where, QStringLiteral("\"align\" must be left, center or right"));
        // Here "width" is the stroke width in mm, unlike the item's "w".
        item.lineWidth = number(o, "width", src, where, false, 0.3);
        item.color = colour(o, "color", src, where, Qt::black);
        item.fill = colour(o, "fill", src, where, QColor());
        item.ifAll = fieldList(o, "ifAll", src, where);
        item.ifNotAll = fieldList(o, "ifNotAll", src, where);
        item.ifNone = fieldList(o, "ifNone", src, where);
        layout.items.push_back(item);
    }
    return layout;
}

// Error 53 means the file is missing and 75 that it cannot be opened. Parse errors name only the
// file name, not the folder.
ReportLayout LoadLayoutFile(const QString& path) {
    QFile f(path);
    if (!f.exists())
        throw RuntimeError(53, QStringLiteral("File not found: %1").arg(path), QStringLiteral("Report"));
    if (!f.open(QIODevice::ReadOnly))
        throw RuntimeError(75, QStringLiteral("Path/File access error: %1").arg(path), QStringLiteral("Report"));
    return ParseLayout(f.readAll(), QFileInfo(path).fileName());
}

ReportLayout BuiltInSlipLayout() {
    // The resource must be registered before the ":/report" path can be opened.
    initReportResources();
    QFile f(QStringLiteral(":/report/crtFarmerSummary.json"));
    if (!f.open(QIODevice::ReadOnly))
        throw RuntimeError(kBadLayout, QStringLiteral("The built-in slip layout is missing."), QStringLiteral("Report"));
    return ParseLayout(f.readAll(), QStringLiteral("crtFarmerSummary"));
}

// Empty lists impose nothing: all_of over none is true and any_of over none is false. Example:
// ifNotAll ["gross","tare"] with gross 5200 and tare 0 is drawn.
bool ItemShown(const ReportItem& item, const Row& data) {
    const auto has = [&](const QString& f) { return present(data, f); };
    if (!std::all_of(item.ifAll.cbegin(), item.ifAll.cend(), has)) return false;
    if (std::any_of(item.ifNone.cbegin(), item.ifNone.cend(), has)) return false;
    return item.ifNotAll.isEmpty() ||
           !std::all_of(item.ifNotAll.cbegin(), item.ifNotAll.cend(), has);
}

// A field the row lacks, Null, or blank text gives an empty result, dropping the item's words too.
// A number 0 is still shown, unlike in present().
QString FieldText(const ReportItem& item, const Row& data) {
    const int i = data.indexOf(item.field);
    if (i < 0) return {};
    const QVariant v = data.at(i);
    if (isNull(v) || (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return {};
    QString value;
    if (item.format.startsWith(QLatin1String("number:"))) {
        // The digits after "number:" were limited to 0–6 when the layout was parsed.
        value = FixedDecimals(v.toDouble(), item.format.mid(7).toInt());
    } else if (item.format == QLatin1String("number")) {
        value = NumberForm(v.toDouble());
    } else if (item.format.startsWith(QLatin1String("date:"))) {
        const QDateTime dt = storedToDateTime(v);
        // If the stored value is no date, the raw value is shown.
        value = dt.isValid() ? dt.toString(item.format.mid(5)) : v.toString();
    } else if (v.metaType().id() == QMetaType::Double) {
        value = NumberForm(v.toDouble());
    } else {
        value = v.toString();
    }
    return item.text + value;
}

void RenderPage(const ReportLayout& layout, const Row& data, QPainter& p) {
    // Millimetres to device pixels, from the printable area's top-left corner. The painter is
    // not scaled, so fonts keep their point sizes on every device.
    const double perMm = p.device()->logicalDpiX() / 25.4;
    const double perMmY = p.device()->logicalDpiY() / 25.4;
    // Only the left and top margins shift items; the right and bottom ones take no part in
    // placement.
    auto dev = [&](const QRectF& r) {
        return QRectF((r.x() + layout.marginLeft) * perMm, (r.y() + layout.marginTop) * perMmY,
                      r.width() * perMm, r.height() * perMmY);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const ReportItem& item : layout.items) {
        if (!ItemShown(item, data)) continue;
        QPen pen(item.color);
        // Stroke widths are in millimetres and are scaled by the horizontal DPI.
        pen.setWidthF(item.lineWidth * perMm);
        const QRectF r = dev(item.rect);
        switch (item.kind) {
        case ReportItem::Line:
            p.setPen(pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportItem::Box:
            // A box with width 0 has no outline, only its fill if it has one.
            p.setPen(item.lineWidth > 0 ? pen : QPen(Qt::NoPen));
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            p.drawRect(r);
            // The brush is cleared so that one box's fill does not carry over to later boxes.
            p.setBrush(Qt::NoBrush);
            break;
        case ReportItem::Picture: {
            // The file is looked up through ProgramPath. A picture that cannot be loaded is
            // skipped without error.
            QPixmap pm(ProgramPath(item.file));
            if (!pm.isNull()) p.drawPixmap(r, pm, QRectF(pm.rect()));
            break;
        }
        case ReportItem::Text:
        case ReportItem::Field: {
            QFont font(layout.fontFamily);
            font.setPointSizeF(item.fontSize);
            font.setBold(item.bold);
            font.setItalic(item.italic);
            p.setPen(item.color);
            const QString s = item.kind == ReportItem::Text ? item.text : FieldText(item, data);
            // Kept clear of the box's sides, where lines of the layout may run.
            drawFitted(p, r.adjusted(kTextInsetMm * perMm, 0, -kTextInsetMm * perMm, 0), font,
                       item.align, s);
            break;
        }
        }
    }
    p.restore();
}

// The device gets the layout's exact page size with zero margins, because dev() already adds the
// layout's margins. With no rows the painter opens but draws nothing.
void RenderReport(const ReportLayout& layout, const QVector<Row>& rows, QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QSizeF(layout.pageWidth, layout.pageHeight),
                                               QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&device);
    // An inactive painter is raised as error 482, "Printer error".
    if (!p.isActive())
        throw RuntimeError(482, QStringLiteral("Printer error"), QStringLiteral("Report"));
    for (int i = 0; i < rows.size(); ++i) {
        // A new page is started only between rows, so n rows give n pages.
        if (i > 0) device.newPage();
        RenderPage(layout, rows.at(i), p);
    }
}

}  // namespace tolvane
