/*
 * Starts Nullmend, exits with code 1 when StartProgram refuses, and otherwise shows one Form1 that
 * deletes itself on close.
 */
#include "core/programstart.h"
#include "tools/nullmend/form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!tolvane::StartProgram(QString::fromLatin1(tolvane::kNullmendTitle),
                               QStringLiteral("edit-clear")))
        return 1;
    auto* window = new tolvane::Form1;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}
