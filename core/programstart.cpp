#include "core/programstart.h"

#include "core/database.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "core/widgets.h"

#include <QApplication>
#include <QPixmapCache>

namespace tolvane {

namespace {
// The widget style caches what it draws under names that hold the widget's palette, and every
// window, and every focus colour set on a box, brings palettes of its own, so the names never
// recur. Once the cache is full, each new entry pushes an old one out, and Qt keeps the old
// entry's name for good: memory that grows with every slip and window over a long day. Without
// the cache nothing is kept; a window is drawn a few milliseconds slower.
constexpr int kPixmapCacheKb = 0;
}  // namespace

bool StartProgram(const QString& title, const QString& iconName) {
    QPixmapCache::setCacheLimit(kPixmapCacheKb);
    QApplication::setApplicationName(title);
    SetProgramTitle(title);
    QApplication::setWindowIcon(ThemeIcon(iconName));
    const QString engine = Database::checkEngine();
    if (engine.isEmpty()) return true;
    MsgBox(engine, Buttons::Ok, Icon::Critical);
    return false;
}

}  // namespace tolvane
