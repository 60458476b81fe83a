/*
 * Base widget for the two user-account editors. It builds a header, a disabled Frame1 with
 * user-name and password boxes, and four command buttons, and drives an Idle, Adding or Editing
 * state through them. Subclasses add rows with addField, call finishLayout, and supply checks,
 * field copying and rights through the virtual hooks. Every write goes through the UserStore that
 * store() returns. cmdAdd serves as New and Save and cmdUpdate as Search and Update, with captions
 * following state_. Update and Delete re-read the found user as stored now before writing, and
 * each store Outcome becomes a message here.
 */
#include "admin/useraccountform.h"

#include "core/errorbox.h"
#include "core/forms.h"
#include "core/keyfilters.h"
#include "core/prompts.h"
#include "core/widgets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

namespace {
// Captions only; the handlers decide by state_, never by a button's text.
const QString kSearch = QStringLiteral("&Search");
const QString kUpdate = QStringLiteral("&Update");
const QString kSave = QStringLiteral("&Save");
}  // namespace

UserAccountForm::UserAccountForm(const char* name, const QString& heading,
                                 const QString& newCaption, QWidget* parent)
    : QWidget(parent), newCaption_(newCaption) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QStringLiteral("User's Information"));
    Label4 = named(makeHeader(this, heading), "Label4");
    // The header's style sheet is keyed to its usual name; keep the look under the new one.
    Label4->setStyleSheet(
        Label4->styleSheet().replace(QStringLiteral("#lblHeader"), QStringLiteral("#Label4")));
    Frame1 = named(new QGroupBox(this), "Frame1");
    // Frame1 stays disabled until New or Search enables it, and toIdle disables it again.
    Frame1->setEnabled(false);
    fields_ = new QFormLayout(Frame1);
    fields_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtUserName = named(new QLineEdit(Frame1), "txtUserName");
    // Both boxes take at most 15 characters.
    txtUserName->setMaxLength(15);
    txtPassword = named(new QLineEdit(Frame1), "txtPassword");
    txtPassword->setMaxLength(15);
    txtPassword->setEchoMode(QLineEdit::Password);

    cmdAdd = makeButton(this, "cmdAdd", newCaption_, "list-add-user", true);
    cmdUpdate = makeButton(this, "cmdUpdate", kSearch, "edit-find-user", true);
    cmdDelete = makeButton(this, "cmdDelete", QStringLiteral("&Delete"), "list-remove-user", true);
    cmdClose = makeButton(this, "cmdClose", QStringLiteral("&Close"), "window-close", true);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    EnterAsTab::install(this);
}

UserAccountForm::~UserAccountForm() = default;

// Each box is appended to tabOrder_ in call order, so every row must be added before finishLayout
// chains them.
void UserAccountForm::addField(const QString& label, QWidget* box) {
    auto* l = new QLabel(label, Frame1);
    l->setBuddy(box);
    fields_->addRow(l, box);
    tabOrder_ << box;
}

void UserAccountForm::finishLayout() {
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdUpdate, cmdDelete}) commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(cmdClose);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(10);
    root->addWidget(Label4);
    root->addWidget(Frame1);
    root->addStretch();
    root->addLayout(commands);
    // This reaches every QLineEdit child, including those a subclass added, which is why it runs
    // after the addField calls.
    for (QLineEdit* box : findChildren<QLineEdit*>()) box->setMinimumWidth(220);
    tabOrder_ << cmdAdd << cmdUpdate << cmdDelete << cmdClose;
    // Consecutive widgets are chained. With three rows the order is row1, row2, row3, cmdAdd,
    // cmdUpdate, cmdDelete, cmdClose, which takes six setTabOrder calls.
    for (int i = 1; i < tabOrder_.size(); ++i) setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
}

void UserAccountForm::notice(const QString& text) {
    MsgBox(text, Buttons::Ok, Icon::Information, windowTitle());
}

void UserAccountForm::noRights() {
    MsgBox(QStringLiteral("No Rights"), Buttons::Ok, Icon::Critical);
}

void UserAccountForm::keepSuperUser(const QString& userName, const QString& refused) {
    MsgBox(QStringLiteral("User Name: ") + userName +
               QStringLiteral("\rThis is the only user with the position \"SUPER USER\": ") +
               refused +
               QStringLiteral(". Give another user that position first; without it nobody can "
                              "manage users and positions."),
           Buttons::Ok, Icon::Exclamation, windowTitle());
}

// Returns true only for PositionGone and PositionNotGiven, after telling the user and calling
// positionsChanged. Any other outcome returns false, for the caller to handle.
bool UserAccountForm::positionRefused(UserStore::Outcome outcome, const QString& position) {
    if (outcome == UserStore::Outcome::PositionGone)
        MsgBox(QStringLiteral("The position \"%1\" no longer exists: nothing was saved. Choose "
                              "another position.")
                   .arg(position),
               Buttons::Ok, Icon::Exclamation, windowTitle());
    else if (outcome == UserStore::Outcome::PositionNotGiven)
        MsgBox(QStringLiteral("You may not give the position \"%1\": it holds rights your own "
                              "position lacks. Nothing was saved.")
                   .arg(position),
               Buttons::Ok, Icon::Exclamation, windowTitle());
    else
        return false;
    positionsChanged();
    return true;
}

void UserAccountForm::ClearTextBoxes() {
    txtUserName->clear();
    txtPassword->clear();
    clearFields();
}

void UserAccountForm::toIdle() {
    state_ = State::Idle;
    // found_ is reset, so no earlier user stays found, and all three commands disabled by New or
    // Search come back.
    found_ = UserAccount();
    cmdAdd->setText(newCaption_);
    cmdUpdate->setText(kSearch);
    Frame1->setEnabled(false);
    for (QPushButton* b : {cmdAdd, cmdUpdate, cmdDelete}) b->setEnabled(true);
}

void UserAccountForm::cmdAdd_Click() {
    // New and Save report a failure by its description alone, and leave a pending add open
    // so the user can correct it or cancel with Esc.
    try {
        if (state_ == State::Adding)
            SaveUser();
        else
            NewUser();
    } catch (const std::exception& e) {
        const RuntimeError error = AsRuntimeError(e);
        // Account-changed and right-refused errors get the full error box; every other error shows
        // only its description. state_ is untouched either way.
        if (error.number() == err::AccountChanged || error.number() == err::RightRefused)
            ShowErrorBox(error);
        else
            notice(error.description());
    }
}

void UserAccountForm::NewUser() {
    state_ = State::Adding;
    Frame1->setEnabled(true);
    cmdDelete->setEnabled(false);
    cmdUpdate->setEnabled(false);
    ClearTextBoxes();
    txtUserName->setFocus();
    cmdAdd->setText(kSave);
    // Runs last, so the subclass sees cleared fields and the Adding state.
    prepareNew();
}

void UserAccountForm::SaveUser() {
    if (!CheckNewUser()) return;
    UserRecord rec;
    WriteUserFields(rec);
    const UserStore::Outcome outcome = store().addUser(rec);
    // On NameTaken the add stays open with focus back on the name.
    if (outcome == UserStore::Outcome::NameTaken) {
        reportNameTaken(rec.userName);
        txtUserName->setFocus();
        return;
    }
    if (positionRefused(outcome, rec.position)) return;
    notice(QStringLiteral("New user has been added."));
    ClearTextBoxes();
    toIdle();
    // A completed add leaves the form idle and then closes it.
    cmdClose_Click();
}

void UserAccountForm::cmdUpdate_Click() {
    // Errors from Search or Update go through Trapped, not the add handler's split by error
    // number.
    Trapped([&] {
        if (state_ == State::Editing)
            UpdateUserRecord();
        else
            SearchUser();
    });
}

void UserAccountForm::SearchUser() {
    const QString name =
        InputBox(QStringLiteral("Enter User Name: "), windowTitle()).value_or(QString());
    const auto user = store().userNamed(name);
    if (!user) {
        notice(QStringLiteral("User Name: ") + name + QStringLiteral(" not found!"));
        return;
    }
    // The rights check runs before anything is shown, so a refused user's fields never appear.
    if (!mayOpen(*user)) {
        noRights();
        return;
    }
    ShowFoundUser(*user);
    txtUserName->setFocus();
}

void UserAccountForm::ShowFoundUser(const UserAccount& user) {
    // Clears first, so no field of an earlier user lingers. cmdAdd is disabled while cmdDelete
    // stays enabled for the found user.
    ClearTextBoxes();
    found_ = user;
    txtUserName->setText(user.userName);
    ShowUserFields(user);
    state_ = State::Editing;
    cmdUpdate->setText(kUpdate);
    Frame1->setEnabled(true);
    cmdAdd->setEnabled(false);
}

std::optional<UserAccount> UserAccountForm::storedFoundUser() {
    // The user is re-read from found_, so a rename or a rights change made elsewhere since Search
    // is seen here.
    const auto user = store().storedNow(found_);
    if (!user) {
        notice(QStringLiteral("User Name: ") + found_.userName + QStringLiteral(" not found!"));
        return std::nullopt;
    }
    if (!mayOpen(*user)) {
        noRights();
        return std::nullopt;
    }
    return user;
}

void UserAccountForm::UpdateUserRecord() {
    if (!CheckChangedUser()) return;
    const auto stored = storedFoundUser();
    if (!stored) return;
    // rec starts from the found user's number, full name and position, so WriteUserFields sees
    // what Search showed. updateUser gets found_ as the base for spotting changes made elsewhere.
    UserRecord rec;
    rec.userId = found_.userId;
    rec.fullName = found_.fullName;
    rec.position = found_.position;
    WriteUserFields(rec);
    const UserStore::Outcome outcome = store().updateUser(found_, rec);
    if (positionRefused(outcome, rec.position)) return;
    switch (outcome) {
        case UserStore::Outcome::ChangedElsewhere:
            MsgBox(QStringLiteral("Another user changed some of this user's details that you "
                                  "changed here since this window showed them: nothing was "
                                  "saved. The user is shown again as stored now; make your "
                                  "changes again and update."),
                   Buttons::Ok, Icon::Exclamation, windowTitle());
            // Shown again only if the user still exists and may still be opened; otherwise the
            // form goes idle.
            if (const auto again = store().storedNow(found_); again && mayOpen(*again)) {
                ShowFoundUser(*again);
            } else {
                ClearTextBoxes();
                toIdle();
            }
            return;
        case UserStore::Outcome::NameTaken:
            notice(QStringLiteral("User Name: ") + rec.userName +
                   QStringLiteral(" already exists!"));
            txtUserName->setFocus();
            txtUserName->selectAll();
            return;
        case UserStore::Outcome::Gone:
            notice(QStringLiteral("User Name: ") + found_.userName + QStringLiteral(" not found!"));
            return;
        case UserStore::Outcome::LastSuperUser:
            // stored gives the user name as stored now, which can differ from found_ after a
            // rename elsewhere.
            keepSuperUser(stored->userName, QStringLiteral("the position cannot be changed"));
            return;
        default:
            break;
    }
    notice(QStringLiteral("User updated"));
    ClearTextBoxes();
    toIdle();
}

void UserAccountForm::cmdDelete_Click() {
    Trapped([&] {
        if (state_ != State::Editing) {
            notice(QStringLiteral("No user to delete."));
            return;
        }
        if (!mayDelete()) {
            noRights();
            return;
        }
        const auto stored = storedFoundUser();
        if (!stored) return;
        // Checked here to answer before the confirmation question. deleteUser repeats the checks,
        // since data can change between the question and the delete.
        auto lastUser = [] {
            MsgBox(QStringLiteral("One User must be available to operate the software"));
        };
        auto lastSuperUser = [&] {
            keepSuperUser(stored->userName, QStringLiteral("the user cannot be deleted"));
        };
        // One store copy serves the count, the super-user check and the delete.
        UserStore store = this->store();
        // With a count of 1, the only user cannot be deleted.
        if (store.count() <= 1) {
            lastUser();
            return;
        }
        if (store.lastSuperUser(stored->userId)) {
            lastSuperUser();
            return;
        }
        if (!AskYesNo(QStringLiteral("User Name: ") + stored->userName +
                          QStringLiteral("\rAre you sure you want to Delete this user?"),
                      windowTitle()))
            return;
        switch (store.deleteUser(found_)) {
            case UserStore::Outcome::Gone:
                notice(QStringLiteral("User Name: ") + found_.userName +
                       QStringLiteral(" not found!"));
                return;
            case UserStore::Outcome::LastUser:
                lastUser();
                return;
            case UserStore::Outcome::LastSuperUser:
                lastSuperUser();
                return;
            default:
                break;
        }
        ClearTextBoxes();
        notice(deletedNotice());
        toIdle();
    });
}

void UserAccountForm::cmdClose_Click() {
    Trapped([&] { CloseForm(this); });
}

void UserAccountForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc is passed on as key code 27; every other key goes to QWidget's default handling.
        Trapped([&] { Form_KeyDown(27); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void UserAccountForm::Form_KeyDown(int keyCode) {
    // Enter moves on through EnterAsTab; Esc cancels an add.
    if (keyCode != 27 || state_ != State::Adding) return;
    if (!AskYesNo(QStringLiteral("Cancel operation?"), windowTitle())) return;
    ClearTextBoxes();
    toIdle();
}

}  // namespace tolvane
