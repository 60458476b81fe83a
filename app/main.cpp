#include "core/database.h"
#include "core/prompts.h"
#include "shell/frmsplash.h"
#include "core/widgets.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setWindowIcon(tolvane::ThemeIcon(QStringLiteral("speedometer")));
    // Closing the main window is the end of the program; the splash closing is not.
    QApplication::setQuitOnLastWindowClosed(true);
    const QString engine = tolvane::Database::checkEngine();
    if (!engine.isEmpty()) {
        tolvane::MsgBox(engine, tolvane::Buttons::Ok, tolvane::Icon::Critical);
        return 1;
    }
    tolvane::Main();
    return app.exec();
}
