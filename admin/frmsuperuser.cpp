/*
 * Builds the super-user editor on the shared user-account form and supplies the hooks that form
 * calls to check, write, show and clear a user. It adds a full-name box and a
 * password-confirmation box to the base form's user-name and password boxes. It opens the company
 * database on load and works through a store that applies no rights. A new user gets the
 * super-user position, and a changed user keeps the one it holds.
 */
#include "admin/frmsuperuser.h"

#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/prompts.h"
#include "core/widgets.h"

#include <QGroupBox>
#include <QLineEdit>

namespace tolvane {

frmSuperUser::frmSuperUser(QWidget* parent)
    : UserAccountForm("frmSuperUser", QStringLiteral("Create Super User of Company"),
                      QStringLiteral("&Add"), parent) {
    // The two boxes this editor adds go on Frame1 with the base form's own boxes, and the lengths
    // set here cap what can be typed in them.
    txtName = named(new QLineEdit(Frame1), "txtName");
    txtName->setMaxLength(50);
    txtConfirmPassword = named(new QLineEdit(Frame1), "txtConfirmPassword");
    txtConfirmPassword->setMaxLength(15);
    txtConfirmPassword->setEchoMode(QLineEdit::Password);
    // Fields are laid out in the order they are added, so this order is the order on screen.
    addField(QStringLiteral("User Name:"), txtUserName);
    addField(QStringLiteral("Name:"), txtName);
    addField(QStringLiteral("Password:"), txtPassword);
    addField(QStringLiteral("Confirm Password:"), txtConfirmPassword);
    // Runs once every field has been added.
    finishLayout();
    // Called last, so the load runs with every control already built.
    Form_Load();
}

void frmSuperUser::Form_Load() {
    // Opens the company database inside Trapped, the same wrapper the users window uses for its
    // load.
    Trapped([] { dbModule::OpenCompanyDatabase(); });
}

// The editor applies no rights: its writes check only the account.
UserStore frmSuperUser::store() const {
    return UserStore::company(UserStore::Rights::None);
}

// The user name must hold more than blanks. The full name and password only need to be non-empty,
// so a full name of spaces passes. The confirmation must equal the password exactly, and on a
// mismatch focus returns to the password box.
bool frmSuperUser::CheckNewUser() {
    if (txtUserName->text().trimmed().isEmpty() || txtName->text().isEmpty() ||
        txtPassword->text().isEmpty()) {
        notice(QStringLiteral("Fill up all the required fields."));
        return false;
    }
    if (txtPassword->text() != txtConfirmPassword->text()) {
        notice(QStringLiteral("Passwords don't match."));
        txtPassword->setFocus();
        return false;
    }
    return true;
}

// This check only compares the two password boxes, so a change with both left empty passes.
bool frmSuperUser::CheckChangedUser() {
    if (txtUserName->text().trimmed().isEmpty() || txtName->text().isEmpty() ||
        found().position.isEmpty()) {
        notice(QStringLiteral("Fill up all the required fields."));
        return false;
    }
    if (txtPassword->text() != txtConfirmPassword->text()) {
        MsgBox(QStringLiteral("Paswwords don't match"), Buttons::Ok, Icon::Information);
        return false;
    }
    return true;
}

void frmSuperUser::WriteUserFields(UserRecord& rec) {
    rec.userName = txtUserName->text();
    rec.fullName = txtName->text();
    // A changed user keeps the position it holds.
    if (adding()) rec.position = kSuperUserPosition;
    // The password is written exactly as typed, with no trimming.
    rec.password = txtPassword->text();
}

void frmSuperUser::reportNameTaken(const QString& name) {
    notice(QStringLiteral("User Name: ") + name + QStringLiteral(" already exists."));
}

void frmSuperUser::ShowUserFields(const UserAccount& user) {
    txtName->setText(user.fullName);
}

void frmSuperUser::clearFields() {
    txtName->clear();
    txtConfirmPassword->clear();
}

QString frmSuperUser::deletedNotice() const {
    return QStringLiteral("User deleted.");
}

}  // namespace tolvane
