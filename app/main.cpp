#include "core/database.h"
#include "core/prompts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString engine = tolvane::Database::checkEngine();
    if (!engine.isEmpty()) {
        tolvane::MsgBox(engine, tolvane::Buttons::Ok, tolvane::Icon::Critical);
        return 1;
    }
    return 0;
}
