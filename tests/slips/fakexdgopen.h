#pragma once

#include <QFile>
#include <QTemporaryDir>

// An xdg-open of the test's own, first on PATH while it lives. It notes the file it is asked to
// open and whether it runs in a session of its own (away from the program's terminal), and
// ends with the given status, as xdg-open does when a program took the file (0) or when none
// could open it (3). One that reads its input first stands for a text-mode viewer the desktop
// started: it ends only when its input does.
class FakeXdgOpen {
public:
    explicit FakeXdgOpen(int status, bool readsInput = false) : path_(qgetenv("PATH")) {
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        if (!script.open(QIODevice::WriteOnly)) qFatal("cannot write the fake xdg-open");
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "printf '%s' \"$1\" > '%1'\n"
                                    "awk '{ printf ($6 == $1) ? \"own\" : \"shared\" }' "
                                    "/proc/$$/stat > '%2'\n"
                                    "%3"
                                    "exit %4\n")
                         .arg(dir_.filePath(QStringLiteral("asked")),
                              dir_.filePath(QStringLiteral("session")),
                              readsInput ? QStringLiteral("cat > /dev/null\n") : QString())
                         .arg(status)
                         .toUtf8());
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        qputenv("PATH", dir_.path().toUtf8() + ':' + path_);
    }
    ~FakeXdgOpen() { qputenv("PATH", path_); }
    // The file it was asked to open; empty until it ran.
    QString asked() const { return read(QStringLiteral("asked")); }
    // "own" when it ran as the leader of a session of its own, "shared" when in the program's.
    QString session() const { return read(QStringLiteral("session")); }

private:
    QString read(const QString& name) const {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir_;
    QByteArray path_;
};
