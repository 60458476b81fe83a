#include "core/programstart.h"
#include "shell/frmsplash.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!tolvane::StartProgram(QStringLiteral("Tolvane"), QStringLiteral("speedometer")))
        return tolvane::kStartFailed;
    // Closing the main window is the end of the program; the splash closing is not.
    QApplication::setQuitOnLastWindowClosed(true);
    // A start that cannot go on ends the program with kStartFailed.
    if (!tolvane::Main()) return tolvane::kStartFailed;
    return app.exec();
}
