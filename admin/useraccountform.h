#pragma once

#include "admin/userstore.h"

#include <QWidget>
#include <optional>

class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvane {

// What the two editors of user accounts share. Idle; Adding from New until Save or Esc;
// Editing from a Search until Update or Delete. Update and Delete work on the user that
// Search found, by number; a password is never shown, and an empty password box on Update
// keeps the stored one. Subclasses add their fields and say what is checked and written.
class UserAccountForm : public QWidget {
    Q_OBJECT
public:
    ~UserAccountForm() override;

protected:
    // newCaption: cmdAdd's caption while no user is being added.
    UserAccountForm(const char* name, const QString& heading, const QString& newCaption,
                    QWidget* parent);

    // A labelled row of Frame1; rows are added in tab order, then finishLayout().
    void addField(const QString& label, QWidget* box);
    void finishLayout();

    bool adding() const { return state_ == State::Adding; }
    // The user that the last Search opened.
    const UserAccount& found() const { return found_; }
    // A notice with the information icon, titled with the window's caption.
    void notice(const QString& text);
    // "No Rights", critical, titled with the program's title.
    static void noRights();

    // The store the window writes through, with the rights its writes need.
    virtual UserStore store() const { return UserStore::company(); }
    // Called when New starts an add.
    virtual void prepareNew() {}
    // The required fields of a new or a changed user; false (after saying why) keeps the work
    // open.
    virtual bool CheckNewUser() = 0;
    virtual bool CheckChangedUser() = 0;
    // Copies the controls into the record. On an update the record holds the found user's
    // full name and position as Search showed them.
    virtual void WriteUserFields(UserRecord& rec) = 0;
    // A Save refused because the name is taken.
    virtual void reportNameTaken(const QString& name) = 0;
    // Whether the logged-in user may open this account (Search, Update, Delete).
    virtual bool mayOpen(const UserAccount& user) const { return true; }
    // Whether Delete may run now.
    virtual bool mayDelete() const { return true; }
    // Shows a found user beyond its name.
    virtual void ShowUserFields(const UserAccount& user) = 0;
    // The positions that may be given changed since they were shown.
    virtual void positionsChanged() {}
    virtual void clearFields() {}
    virtual QString deletedNotice() const = 0;

    void keyPressEvent(QKeyEvent* event) override;

    QLabel* Label4;
    QGroupBox* Frame1;
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QPushButton* cmdAdd;
    QPushButton* cmdUpdate;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;

private:
    enum class State { Idle, Adding, Editing };

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void Form_KeyDown(int keyCode);
    void ClearTextBoxes();
    void NewUser();
    void SaveUser();
    void SearchUser();
    void UpdateUserRecord();
    // Refuses a change that would leave nobody with the position "SUPER USER"; refused says
    // what was refused.
    void keepSuperUser(const QString& userName, const QString& refused);
    // Says why the position was refused, when it was, and shows the positions anew.
    bool positionRefused(UserStore::Outcome outcome, const QString& position);
    // The found user as stored now, when the logged-in user may still open it; otherwise
    // says why and gives nothing.
    std::optional<UserAccount> storedFoundUser();
    // Shows the user as found by Search or as stored now, for editing.
    void ShowFoundUser(const UserAccount& user);
    void toIdle();

    QFormLayout* fields_;
    QList<QWidget*> tabOrder_;
    QString newCaption_;
    State state_ = State::Idle;
    UserAccount found_;
};

}  // namespace tolvane
