#include "slips/documentopener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <unistd.h>

namespace tolvane {

namespace {

// xdg-open says by its exit status whether a program took the file; Qt's own opening only says
// whether xdg-open started. Without xdg-open, Qt's other ways of opening are tried.
class DesktopOpener : public DocumentOpener {
public:
    void open(const QString& path, std::function<void(bool)> answer) override {
        // Owned by the application: the opener may outlive the window that asked, and may wait
        // as long as the program it started runs. That program's output goes nowhere, and it
        // gets no input and no terminal: a text-mode viewer that the desktop may start for want
        // of a spreadsheet program then ends at once instead of waiting for keys forever.
        auto* opener = new QProcess(QCoreApplication::instance());
        opener->setStandardInputFile(QProcess::nullDevice());
        opener->setStandardOutputFile(QProcess::nullDevice());
        opener->setStandardErrorFile(QProcess::nullDevice());
        opener->setChildProcessModifier([] { ::setsid(); });
        QObject::connect(opener, &QProcess::errorOccurred, opener,
                         [opener, path, answer](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart) return;
                             opener->deleteLater();
                             answer(QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
                         });
        QObject::connect(opener, &QProcess::finished, opener,
                         [opener, answer](int code, QProcess::ExitStatus status) {
                             opener->deleteLater();
                             answer(status == QProcess::NormalExit && code == 0);
                         });
        opener->start(QStringLiteral("xdg-open"), {path});
    }
};

DesktopOpener desktop;
DocumentOpener* installed = nullptr;

}  // namespace

DocumentOpener& documentOpener() { return installed ? *installed : desktop; }
void setDocumentOpener(DocumentOpener* opener) { installed = opener; }

}  // namespace tolvane
