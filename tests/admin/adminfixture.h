#pragma once

// What the administration window tests share: the slip tests' program folder, prompts, clock
// and control helpers, with a shown window of its own and a few more clicks.
#include "tests/slips/slipfixture.h"

#include "core/passwordhash.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <memory>
#include <optional>

namespace adminfixture {

using namespace slipfixture;

// A new window of that class, loaded, shown on its own and active.
template <class W>
std::unique_ptr<W> openForm() {
    auto w = std::make_unique<W>();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) qFatal("window not active");
    return w;
}

// A click on a check box's square; a click beside a short caption would miss the box.
inline void tick(QWidget* w, const char* name) {
    QCheckBox* c = child<QCheckBox>(w, name);
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->height() / 2, c->height() / 2));
}

// The save button of the settings and company windows.
inline void update(QWidget* w) {
    click(button(w, "cmdUpdate"));
}

inline QCheckBox* check(QWidget* w, const char* name) {
    return child<QCheckBox>(w, name);
}

// Picks an item of a drop-down list by keys.
inline void choose(QComboBox* list, const QString& item) {
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    while (list->currentText() != item && list->currentIndex() < list->count() - 1)
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), item);
}

// Double-clicks the row of the positions window's list that shows name, as the user opens it.
inline void openPosition(QWidget* w, const QString& name) {
    auto* lv = child<QTreeWidget>(w, "lv1");
    const auto found = lv->findItems(name, Qt::MatchExactly, 1);
    if (found.isEmpty()) qFatal("no row %s", qPrintable(name));
    const QPoint at = lv->visualItemRect(found.first()).center();
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, at);
}

// Types text key by key, each key giving one character, as a keyboard with those letters does;
// QTest::keyClicks reaches only Latin-1 letters.
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The fixture of the user and position windows: a logged-in position and user number of the
// test's choice, users with hashed passwords and rights rows. A super user with no number is
// the delivered ADMIN (number 1); any other position with no number has no account, so the
// windows' writes are refused until the test logs in as a user it added.
struct AccountsEnv : Env {
    explicit AccountsEnv(const QString& position = QStringLiteral("SUPER USER"),
                         qint64 userId = 0) {
        logIn(position,
              userId == 0 && position == QLatin1String("SUPER USER") ? qint64(1) : userId);
    }
    // As the account with that number is stored, under the test's position; a number with no
    // account logs in as nobody who could write. By value: the position may be the global
    // that logging in rewrites.
    void logIn(QString position, qint64 userId) {
        if (db().hasRow(QStringLiteral("SELECT 1 FROM Users WHERE UserID = ?"), {userId})) {
            tolvane::test::logInAs(userId, &db(), position);
        } else {
            modVoucherModify::LogOut();
            modVoucherModify::CurrentUserPosition = position;
            modVoucherModify::CurrentUserId = userId;
        }
    }
    ~AccountsEnv() { modVoucherModify::LogOut(); }
    void addUser(qint64 id, const QString& name, const QString& position,
                 const QString& password = QStringLiteral("pw")) {
        db().addRow(QStringLiteral("Users"),
                    {{QStringLiteral("UserID"), id},
                     {QStringLiteral("UserName"), name},
                     {QStringLiteral("UserFullName"), name},
                     {QStringLiteral("UserPosition"), position},
                     {QStringLiteral("Password"), HashPassword(password)}});
        // The session of that number, begun before its account was added, is this account's.
        if (id == modVoucherModify::CurrentUserId) logIn(modVoucherModify::CurrentUserPosition, id);
    }
    // A position with the next number and no rights rows.
    void addPosition(const QString& name) {
        db().addRow(
            QStringLiteral("Position"),
            {{QStringLiteral("PositionId"),
              number(QStringLiteral("SELECT COALESCE(MAX(PositionId), 0) + 1 FROM Position"))},
             {QStringLiteral("PositionName"), name}});
    }
    // One rights row; flags in the order Add, Modify, Delete, View, Print.
    void addRights(const QString& position, const QString& entry, const QVariantList& flags) {
        db().addRow(QStringLiteral("UserProfile"), {{QStringLiteral("Position"), position},
                                                    {QStringLiteral("Entry"), entry},
                                                    {QStringLiteral("Add"), flags.value(0)},
                                                    {QStringLiteral("Modify"), flags.value(1)},
                                                    {QStringLiteral("Delete"), flags.value(2)},
                                                    {QStringLiteral("View"), flags.value(3)},
                                                    {QStringLiteral("Print"), flags.value(4)}});
    }
    std::optional<Row> user(const QString& name) {
        return db().firstRow(QStringLiteral("SELECT * FROM Users WHERE UserName = ?"), {name});
    }
    // The first value of a query as a whole number (counts, numbers).
    qint64 number(const QString& sql, const Params& params = {}) {
        return db().scalar(sql, params).toLongLong();
    }
};

}  // namespace adminfixture
