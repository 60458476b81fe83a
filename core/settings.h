#pragma once

#include <QString>

namespace tolvane {

// Where the program keeps its databases, backups and layouts: TOLVANE_HOME, or else the
// folder of the executable.
QString ProgramFolder();
// The program folder joined with a file or folder name.
QString ProgramPath(const QString& name);
// The company database's key: TOLVANE_DB_PASSWORD, or else the delivered default.
QString DatabasePassword();
// The title shown on prompts that have none of their own: "Tolvane" unless a companion
// program names itself at start.
QString ProgramTitle();
void SetProgramTitle(const QString& title);
// The device of serial port n (COMn): the path TOLVANE_COM{n} names, else /dev/ttyS{n-1}.
QString SerialDevicePath(int portNumber);

inline constexpr const char* kCompanyDbFile = "Bookwell12.mdb";
inline constexpr const char* kPrintingDbFile = "Companies12.mdb";
inline constexpr const char* kPackageDbFile = "Package.mdb";

}  // namespace tolvane
