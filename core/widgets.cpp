#include "core/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace tolvane {

namespace {
// The offscreen and minimal platforms search no icon folders; give them the system's.
void ensureIconTheme() {
    static bool done = false;
    if (done) return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(QStringLiteral("/usr/share/icons"))) paths << QStringLiteral("/usr/share/icons");
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
}
}  // namespace

QIcon ThemeIcon(const QString& name) {
    ensureIconTheme();
    const QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull()) return icon;
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const char* icon,
                        bool autoDefault) {
    auto* b = named(new QPushButton(caption, parent), name);
    if (icon && *icon) {
        ensureIconTheme();
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon));
        if (!themed.isNull()) b->setIcon(themed);
    }
    b->setAutoDefault(autoDefault);
    return b;
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

QLabel* makeHeader(QWidget* parent, const QString& text, qreal scale) {
    auto* l = named(new QLabel(text, parent), "lblHeader");
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(true);
    l->setFont(f);
    // Not keyed on the name, so a window may give its heading another name.
    l->setStyleSheet(QStringLiteral(
        "QLabel { background: #2f5d7c; color: white; padding: 5px; border-radius: 3px; }"));
    return l;
}

void DateTimePicker::keyPressEvent(QKeyEvent* event) {
    // The editor's own matching keeps a lone "A" as half-typed text and the time in the half
    // of the day it was in.
    const QString typed = event->text().toUpper();
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && (displayedSections() & AmPmSection) &&
        (typed == QLatin1String("A") || typed == QLatin1String("P"))) {
        const QTime t = time();
        const int hour = t.hour() % 12 + (typed == QLatin1String("P") ? 12 : 0);
        setTime(QTime(hour, t.minute(), t.second(), t.msec()));
        event->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

}  // namespace tolvane
