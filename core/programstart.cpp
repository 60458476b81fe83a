#include "core/programstart.h"

#include "core/database.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "core/widgets.h"

#include <QApplication>

namespace tolvane {

bool StartProgram(const QString& title, const QString& iconName) {
    QApplication::setApplicationName(title);
    SetProgramTitle(title);
    QApplication::setWindowIcon(ThemeIcon(iconName));
    const QString engine = Database::checkEngine();
    if (engine.isEmpty()) return true;
    MsgBox(engine, Buttons::Ok, Icon::Critical);
    return false;
}

}  // namespace tolvane
