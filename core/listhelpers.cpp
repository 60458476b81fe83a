/*
 * Stripes an item view's rows, choosing whether the first or the second row of each pair is
 * coloured, and centres a window on its screen.
 */
#include "core/listhelpers.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void AltLVBackground(QAbstractItemView* lv, bool flag, QColor color) {
    QPalette pal = lv->palette();
    if (!color.isValid()) color = pal.color(QPalette::AlternateBase);
    // The first call stores the view's own Base colour, so later calls swap from it rather than
    // from a colour already swapped in.
    const QColor base = lv->property("tolvaneBase").value<QColor>().isValid()
                            ? lv->property("tolvaneBase").value<QColor>()
                            : pal.color(QPalette::Base);
    lv->setProperty("tolvaneBase", base);
    // Qt stripes the second row of each pair; swap the two colours to stripe the first.
    pal.setColor(QPalette::Base, flag ? color : base);
    pal.setColor(QPalette::AlternateBase, flag ? base : color);
    lv->setPalette(pal);
    lv->setAlternatingRowColors(true);
}

namespace modFunction {

void CenterForm(QWidget* frm) {
    // Without any screen the window is left where it is.
    QScreen* screen = frm->screen() ? frm->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const QSize size = frm->frameGeometry().size();
    // Uses the frame size, title bar included; a 1920-wide screen and an 800-wide frame give x =
    // 560.
    frm->move(s.x() + (s.width() - size.width()) / 2, s.y() + (s.height() - size.height()) / 2);
}

}  // namespace modFunction
