/*
 * Starts the Refresh program. If StartProgram fails, it returns kStartFailed before any window
 * exists; otherwise the window deletes itself when closed.
 */
#include "core/programstart.h"
#include "tools/refresh/frmcompanymaster.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!tolvane::StartProgram(QString::fromLatin1(tolvane::kRefreshTitle),
                               QStringLiteral("view-refresh")))
        return tolvane::kStartFailed;
    auto* window = new tolvane::frmCompanyMaster;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}
