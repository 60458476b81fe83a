#include "core/programstart.h"
#include "shell/frmsplash.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!tolvane::StartProgram(QStringLiteral("Tolvane"), QStringLiteral("speedometer"))) return 1;
    // Closing the main window is the end of the program; the splash closing is not.
    QApplication::setQuitOnLastWindowClosed(true);
    tolvane::Main();
    return app.exec();
}
