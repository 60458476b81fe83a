#include "admin/frmusers.h"

#include "admin/positionstore.h"
#include "core/accountnames.h"
#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/modvouchermodify.h"
#include "core/prompts.h"
#include "core/widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace tolvane {

namespace {
const QString kUserEntry = QStringLiteral("User");

bool isSuperUser() {
    return modVoucherModify::CurrentUserPosition == kSuperUserPosition;
}

bool ownAccount(const UserAccount& user) {
    return user.userId != 0 && user.userId == modVoucherModify::CurrentUserId;
}
}  // namespace

frmUsers::frmUsers(QWidget* parent)
    : UserAccountForm("frmUsers", QStringLiteral("User's Information"), QStringLiteral("&New"),
                      parent) {
    cboPosition = named(new QComboBox(Frame1), "cboPosition");
    addField(QStringLiteral("User Name:"), txtUserName);
    addField(QStringLiteral("Position:"), cboPosition);
    addField(QStringLiteral("Password:"), txtPassword);
    finishLayout();
    Form_Load();
}

void frmUsers::Form_Load() {
    Trapped([&] {
        dbModule::OpenCompanyDatabase();
        // Only an explicit "N" takes a command away, for as long as the window lives.
        if (!modVoucherModify::Allowed(kUserEntry, QStringLiteral("Add"))) cmdAdd->hide();
        if (!modVoucherModify::Allowed(kUserEntry, QStringLiteral("Modify"))) cmdUpdate->hide();
        if (!modVoucherModify::Allowed(kUserEntry, QStringLiteral("Delete"))) cmdDelete->hide();
    });
}

void frmUsers::FillPositions() {
    cboPosition->clear();
    UserStore users = UserStore::company();
    for (const QString& name : PositionStore::company().positionNames())
        // Whoever holds "SUPER USER" has every right: only a super user may hand it on, and a
        // name that could pass for it is not offered at all.
        if (!looksLikeSuperUser(name) && users.mayGive(modVoucherModify::CurrentUserPosition, name))
            cboPosition->addItem(name, name);
    if (isSuperUser()) cboPosition->addItem(kSuperUserPosition, kSuperUserPosition);
    cboPosition->setCurrentIndex(cboPosition->count() > 0 ? 0 : -1);
}

void frmUsers::prepareNew() {
    lockPosition(false);
    FillPositions();
}

void frmUsers::lockPosition(bool locked) {
    cboPosition->setEnabled(!locked);
    cboPosition->setToolTip(locked ? QStringLiteral("Nobody changes the position of their own "
                                                    "account.")
                                   : QString());
}

bool frmUsers::CheckNewUser() {
    // A user without a position could not log in; a name of blanks would show as none.
    if (txtUserName->text().trimmed().isEmpty() || txtPassword->text().isEmpty() ||
        cboPosition->currentText().isEmpty()) {
        notice(QStringLiteral("Fill up all the required fields."));
        return false;
    }
    return true;
}

bool frmUsers::CheckChangedUser() {
    if (txtUserName->text().trimmed().isEmpty() || cboPosition->currentText().isEmpty()) {
        notice(QStringLiteral("Fill up all the required fields."));
        return false;
    }
    return true;
}

void frmUsers::WriteUserFields(UserRecord& rec) {
    rec.userName = txtUserName->text().trimmed();
    // The full name is the user name as this window writes it; a name left as it was leaves
    // the full name as it is.
    if (adding() || rec.userName != found().userName) rec.fullName = rec.userName;
    // The stored position keeps its spelling when the same one is chosen: the position rule
    // compares it exactly. Nobody gives their own account other rights.
    const QString chosen = cboPosition->currentData().toString();
    if ((adding() || !ownAccount(found())) && !sameName(rec.position, chosen))
        rec.position = chosen;
    rec.password = txtPassword->text();
}

void frmUsers::reportNameTaken(const QString& name) {
    MsgBox(QStringLiteral("Username : ") + name + QStringLiteral(" already exists"));
}

bool frmUsers::mayOpen(const UserAccount& user) const {
    return isSuperUser() || user.position == modVoucherModify::CurrentUserPosition;
}

bool frmUsers::mayDelete() const {
    return modVoucherModify::Allowed(kUserEntry, QStringLiteral("Delete"));
}

void frmUsers::ShowUserFields(const UserAccount& user) {
    FillPositions();
    int at = -1;
    for (int i = 0; i < cboPosition->count() && at < 0; ++i)
        if (sameName(cboPosition->itemData(i).toString(), user.position)) at = i;
    // A stored position the list lacks stays what it is, rather than turning into the
    // first one on Update; one that could pass for "SUPER USER" is shown as what it is.
    if (at < 0 && !user.position.isEmpty()) {
        cboPosition->addItem(shownPositionName(user.position), user.position);
        at = cboPosition->count() - 1;
    }
    if (at >= 0) cboPosition->setCurrentIndex(at);
    lockPosition(ownAccount(user));
}

void frmUsers::positionsChanged() {
    if (adding())
        FillPositions();
    else
        ShowUserFields(found());
}

QString frmUsers::deletedNotice() const {
    return QStringLiteral("User Deleted.");
}

}  // namespace tolvane
