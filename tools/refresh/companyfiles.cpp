#include "tools/refresh/companyfiles.h"

#include "core/database.h"
#include "core/options.h"
#include "core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace tolvane::refresh {

namespace {

// A folder by device and inode: the same folder under any name, through links or mounts.
using FolderId = QPair<quint64, quint64>;

std::optional<FolderId> folderId(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderId(quint64(st.st_dev), quint64(st.st_ino));
}

void walk(const QString& folder, const QString& key, QSet<FolderId>& entered,
          const std::function<void(const CompanyFile&)>& found) {
    const auto id = folderId(folder);
    if (!id || entered.contains(*id)) return;
    entered.insert(*id);
    const QDir dir(folder);
    // Listed rather than looked up, so that a file system blind to case does not offer
    // "BOOKWELL12.MDB" for the name.
    const QString name = QString::fromLatin1(kCompanyDbFile);
    if (dir.entryList(QDir::Files | QDir::Hidden | QDir::System).contains(name, Qt::CaseSensitive))
        if (auto file = ReadCompanyFile(dir.filePath(name), key)) found(*file);
    const QFileInfoList subfolders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& sub : subfolders) walk(sub.filePath(), key, entered, found);
}

}  // namespace

std::optional<CompanyFile> ReadCompanyFile(const QString& path, const QString& key) {
    std::shared_ptr<Database> db;
    std::optional<Row> company;
    try {
        // Listing only reads: the file stays as it lies, whatever its journal mode.
        db = Database::openReadOnly(path, key);
        company = FirstCompanyRow(*db);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    if (!company) return std::nullopt;
    CompanyFile file;
    file.companyName = company->value(QStringLiteral("CompanyName"));
    file.filePath = QFileInfo(path).absoluteFilePath();
    file.folder = QFileInfo(path).absolutePath();
    try {
        file.yearStart =
            db->scalar(QStringLiteral("SELECT StartDate FROM FinancialYear ORDER BY rowid"));
    } catch (const RuntimeError&) {
        // Listed all the same, with no year.
    }
    return file;
}

void FindCompanyFiles(const QString& folder, const QString& key,
                      const std::function<void(const CompanyFile&)>& found) {
    QSet<FolderId> entered;
    walk(folder, key, entered, found);
}

}  // namespace tolvane::refresh
