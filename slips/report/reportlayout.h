#pragma once

#include "core/database.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;
class QPagedPaintDevice;

namespace tolvane {

// A slip layout: a page and the items drawn on it, placed in millimetres from the page's
// top-left corner inside its margins. Stored as JSON.
struct ReportItem {
    enum Kind { Text, Field, Line, Box, Picture };
    Kind kind = Text;
    QRectF rect;             // x, y, w, h in mm (a line runs from the top-left to the bottom-right)
    QString text;            // Text: the words; Field: shown before the value
    QString field;           // Field: the column of the data row
    QString format;          // Field: "", "number", "number:N", "date:PATTERN"
    QString file;            // Picture: file in the program folder
    double fontSize = 10;    // points
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    double lineWidth = 0.3;  // mm
    QColor color = Qt::black;
    QColor fill;             // Box: invalid means no fill
    // Drawn only when every field named in ifAll holds a value that is neither empty nor 0, only
    // when some field named in ifNotAll does not (a slip still waiting for a weighing), and only
    // when no field named in ifNone does.
    QStringList ifAll;
    QStringList ifNotAll;
    QStringList ifNone;
};

struct ReportLayout {
    QString name;
    double pageWidth = 210, pageHeight = 297;  // mm
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    QVector<ReportItem> items;
};

// Reads a layout; a malformed one is a run-time error saying what is wrong and where.
ReportLayout ParseLayout(const QByteArray& json, const QString& sourceName);
// Reads a layout file; a missing file is a run-time error naming it.
ReportLayout LoadLayoutFile(const QString& path);
// The layout compiled into the program.
ReportLayout BuiltInSlipLayout();

// The text a field item shows for a data row: its words and the value, or nothing at all when
// the value is empty, so that no label stands without its value.
QString FieldText(const ReportItem& item, const Row& data);
// Whether the item is drawn for the data row (its ifAll, ifNotAll and ifNone conditions).
bool ItemShown(const ReportItem& item, const Row& data);

// Draws one page of the layout filled from the row. The painter is on a device whose page
// has the layout's size. A text or value stays within its item's box: in its own size, or
// smaller down to a readable floor, on one line or wrapped; what still does not fit is cut
// with "…" at the end of the box's last line.
void RenderPage(const ReportLayout& layout, const Row& data, QPainter& painter);
// Draws one page per row onto a paged device (printer, PDF, preview), setting its page size.
void RenderReport(const ReportLayout& layout, const QVector<Row>& rows, QPagedPaintDevice& device);

}  // namespace tolvane
