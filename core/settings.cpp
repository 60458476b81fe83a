/*
 * Resolves where the program keeps its files, the database key and the device for a serial port,
 * each from an environment variable first and a built-in value otherwise. The prompt title lives
 * in one function-local static that ProgramTitle reads and SetProgramTitle replaces.
 */
#include "core/settings.h"

#include <QCoreApplication>
#include <QDir>

namespace tolvane {

QString ProgramFolder() {
    const QString home = qEnvironmentVariable("TOLVANE_HOME");
    // An empty variable counts as unset; a set one is normalised, so "/opt/t//x/" becomes
    // "/opt/t/x".
    if (!home.isEmpty()) return QDir::cleanPath(home);
    return QCoreApplication::applicationDirPath();
}

QString ProgramPath(const QString& name) { return QDir(ProgramFolder()).filePath(name); }

QString DatabasePassword() {
    // Set TOLVANE_DB_PASSWORD to use a key other than the delivered one.
    const QString key = qEnvironmentVariable("TOLVANE_DB_PASSWORD");
    return key.isEmpty() ? QStringLiteral("quoxfernal") : key;
}

namespace {
QString& programTitle() {
    static QString title = QStringLiteral("Tolvane");
    return title;
}
}  // namespace

QString ProgramTitle() {
    return programTitle();
}
void SetProgramTitle(const QString& title) {
    programTitle() = title;
}

QString SerialDevicePath(int portNumber) {
    const QString named =
        qEnvironmentVariable(qPrintable(QStringLiteral("TOLVANE_COM%1").arg(portNumber)));
    if (!named.isEmpty()) return named;
    // Port numbers count from 1: with TOLVANE_COM1 unset, port 1 gives /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

}  // namespace tolvane
