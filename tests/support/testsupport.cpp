#include "tests/support/testsupport.h"

#include "core/database.h"
#include "core/dbmodule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace tolvane::test {

ScriptedPrompter::ScriptedPrompter() { setPrompter(this); }
ScriptedPrompter::~ScriptedPrompter() { setPrompter(nullptr); }

QVariant ScriptedPrompter::next() {
    if (answers_.empty()) return QVariant(QMetaType(QMetaType::Nullptr));
    QVariant v = answers_.front();
    answers_.pop_front();
    return v;
}

QStringList ScriptedPrompter::messageTexts() const {
    QStringList out;
    for (const Asked& a : asked_)
        if (a.kind == Asked::Message) out << a.message.text;
    return out;
}

const MessageRequest& ScriptedPrompter::lastMessage() const {
    for (auto it = asked_.crbegin(); it != asked_.crend(); ++it)
        if (it->kind == Asked::Message) return it->message;
    static const MessageRequest none;
    return none;
}

Answer ScriptedPrompter::message(const MessageRequest& r) {
    asked_.push_back({Asked::Message, r, {}, {}});
    const QVariant v = next();
    if (v.metaType().id() == QMetaType::Int) return Answer(v.toInt());
    return r.defaultAnswer;
}

std::optional<QString> ScriptedPrompter::input(const InputRequest& r) {
    asked_.push_back({Asked::Input, {}, r, {}});
    const QVariant v = next();
    if (v.metaType().id() == QMetaType::QString) return v.toString();
    return std::nullopt;
}

QString ScriptedPrompter::chooseFile(const FileRequest& r) {
    asked_.push_back({Asked::File, {}, {}, r});
    const QVariant v = next();
    return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
}

QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000)) qFatal("pdftotext did not finish");
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pristineFolder() { return QStringLiteral(TOLVANE_PRISTINE_DIR); }

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList contents(Database& db) {
    QStringList out;
    db.forEach(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"), {},
               [&](const Row& r) {
                   out << r.text(QStringLiteral("type")) + QLatin1Char(' ') +
                              r.text(QStringLiteral("name")) + QLatin1Char(' ') +
                              r.text(QStringLiteral("sql"));
                   return true;
               });
    for (const QString& table : db.tableNames())
        db.forEach(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdent(table)), {},
                   [&](const Row& r) {
                       QString line = table;
                       for (int i = 0; i < r.size(); ++i)
                           line += QLatin1Char('|') + r.at(i).toString();
                       out << line;
                       return true;
                   });
    return out;
}

TestHome::TestHome() : oldHome_(qgetenv("TOLVANE_HOME")) {
    const QDir src(pristineFolder());
    for (const char* name : {"Bookwell12.mdb", "Companies12.mdb", "Package.mdb"}) {
        const QString n = QString::fromLatin1(name);
        if (!QFile::copy(src.filePath(n), dir_.filePath(n)))
            qFatal("cannot copy %s from %s", name, qPrintable(src.path()));
        QFile::setPermissions(dir_.filePath(n), QFile::ReadOwner | QFile::WriteOwner);
    }
    qputenv("TOLVANE_HOME", dir_.path().toUtf8());
}

TestHome::~TestHome() {
    dbModule::CompanyDb.reset();
    dbModule::PrintingDb.reset();
    if (oldHome_.isNull())
        qunsetenv("TOLVANE_HOME");
    else
        qputenv("TOLVANE_HOME", oldHome_);
}

}  // namespace tolvane::test
