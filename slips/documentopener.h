#pragma once

#include <QString>

#include <functional>

namespace tolvane {

// Hands a written document to the desktop's program for its kind. The program asks the desktop;
// tests install their own opener and look at what would have been opened.
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // Starts opening the file and returns at once; answer(opened) runs later on the window thread
    // when it is known whether a program took the file (false when nothing could open it).
    virtual void open(const QString& path, std::function<void(bool opened)> answer) = 0;
};

DocumentOpener& documentOpener();
// Installs another opener; nullptr restores the desktop's. Not owned.
void setDocumentOpener(DocumentOpener* opener);

}  // namespace tolvane
