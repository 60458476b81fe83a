#pragma once

#include <QFile>
#include <QTemporaryDir>

// An xdg-open of the test's own, first on PATH while it lives. It notes the file it is asked to
// open and ends with the given status, as xdg-open does when a program took the file (0) or when
// none could open it (3).
class FakeXdgOpen {
public:
    explicit FakeXdgOpen(int status) : path_(qgetenv("PATH")) {
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        if (!script.open(QIODevice::WriteOnly)) qFatal("cannot write the fake xdg-open");
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                         .arg(dir_.filePath(QStringLiteral("asked")))
                         .arg(status)
                         .toUtf8());
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        qputenv("PATH", dir_.path().toUtf8() + ':' + path_);
    }
    ~FakeXdgOpen() { qputenv("PATH", path_); }
    // The file it was asked to open; empty until it ran.
    QString asked() const {
        QFile f(dir_.filePath(QStringLiteral("asked")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir dir_;
    QByteArray path_;
};
