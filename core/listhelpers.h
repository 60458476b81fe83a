#pragma once

#include <QColor>

class QAbstractItemView;
class QWidget;

// Stripes every second row of a report-style list in the given colour; with flag the first
// row of each pair is striped instead. An invalid colour keeps the list's own stripe colour.
void AltLVBackground(QAbstractItemView* lv, bool flag, QColor color = QColor());

namespace modFunction {
// Centres a window on its screen without changing its size.
void CenterForm(QWidget* frm);
}
