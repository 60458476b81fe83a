#pragma once

#include <QString>

namespace tolvane {

// Hands a written document to the desktop's program for its kind. The program asks the desktop;
// tests install their own opener and look at what would have been opened.
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // False when nothing could be started to open it.
    virtual bool open(const QString& path) = 0;
};

DocumentOpener& documentOpener();
// Installs another opener; nullptr restores the desktop's. Not owned.
void setDocumentOpener(DocumentOpener* opener);

}  // namespace tolvane
