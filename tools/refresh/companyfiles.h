#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace tolvane::refresh {

// One company database found under a folder tree.
struct CompanyFile {
    QVariant companyName;  // CompanyName of the first Company row; may be Null
    QString filePath;      // the database file
    QString folder;        // the folder that holds it
    QVariant yearStart;    // StartDate of the first FinancialYear row; Null when there is none
};

// Reads the file at path as a company database opened with key. nullopt when it does not open
// (not a database, damaged, another key) or has no Company row. The file is opened shared and
// closed at once; reading writes nothing to it.
std::optional<CompanyFile> ReadCompanyFile(const QString& path, const QString& key);

// Calls found for every company database (a file named exactly "Bookwell12.mdb", letter case
// included) in folder and in every folder below it, depth first: a folder's own file before its
// subfolders, subfolders in name order, each subfolder's whole tree before the next. Links to
// folders are followed but no folder is entered twice, so a link loop ends; a folder that
// cannot be read is passed over with everything below it, and the walk goes on.
void FindCompanyFiles(const QString& folder, const QString& key,
                      const std::function<void(const CompanyFile&)>& found);

}  // namespace tolvane::refresh
