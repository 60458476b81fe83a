#include "slips/documentopener.h"

#include <QDesktopServices>
#include <QUrl>

namespace tolvane {

namespace {

class DesktopOpener : public DocumentOpener {
public:
    bool open(const QString& path) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

DesktopOpener desktop;
DocumentOpener* installed = nullptr;

}  // namespace

DocumentOpener& documentOpener() { return installed ? *installed : desktop; }
void setDocumentOpener(DocumentOpener* opener) { installed = opener; }

}  // namespace tolvane
