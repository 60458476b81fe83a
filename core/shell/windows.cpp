/*
 * Maps window names to factories and supplies themed icons with a standard file icon as fallback.
 * Each factory builds a new window every time it is called. The icon search path and theme are set
 * up once, on the first lookup, and every later lookup uses them.
 */
#include "core/shell/windows.h"

#include "slips/frmmanual.h"
#include "slips/frmmilkpurchase.h"
#include "slips/frmmilkpurchaseregister.h"

#include <QApplication>
#include <QStyle>

namespace tolvane {

QHash<QString, std::function<QWidget*()>> FormFactories() {
    QHash<QString, std::function<QWidget*()>> f;
    f.insert(QStringLiteral("frmMilkPurchase"), [] { return new frmMilkPurchase; });
    f.insert(QStringLiteral("frmManual"), [] { return new frmManual; });
    f.insert(QStringLiteral("frmMilkPurchaseRegister"), [] { return new frmMilkPurchaseRegister; });
    return f;
}

namespace {
// The offscreen and minimal platforms search no icon folders; give them the system's.
void ensureIconTheme() {
    // The static flag means only the first call changes the search path and theme name; every
    // later call returns at once.
    static bool done = false;
    if (done) return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    // Appended only when absent, so repeated setup never lists the folder twice.
    if (!paths.contains(QStringLiteral("/usr/share/icons"))) paths << QStringLiteral("/usr/share/icons");
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
}
}  // namespace

QIcon ThemeIcon(const QString& name) {
    ensureIconTheme();
    const QIcon icon = QIcon::fromTheme(name);
    // A null icon means the theme has no icon of that name, so the style's file icon takes its
    // place.
    if (!icon.isNull()) return icon;
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

// Each call builds a new map and looks up all eight icons again.
QMap<int, QIcon> RibbonImages() {
    return {{22, ThemeIcon(QStringLiteral("speedometer"))},
            {15, ThemeIcon(QStringLiteral("document-edit"))},
            {11, ThemeIcon(QStringLiteral("view-financial-list"))},
            {16, ThemeIcon(QStringLiteral("system-users"))},
            {41, ThemeIcon(QStringLiteral("documentinfo"))},
            {30, ThemeIcon(QStringLiteral("configure"))},
            {8, ThemeIcon(QStringLiteral("user-group-properties"))},
            {55, ThemeIcon(QStringLiteral("application-exit"))}};
}

}  // namespace tolvane
