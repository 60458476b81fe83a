#pragma once

#include "admin/useraccountform.h"

class QComboBox;

namespace tolvane {

// The user accounts window. The rights entry "User" of the logged-in position decides which
// of New, Search and Delete exist; a user who is not "SUPER USER" may open only accounts of
// the own position and is offered only the positions they may give (UserStore::mayGive),
// never "SUPER USER". Nobody changes the position of their own account.
class frmUsers : public UserAccountForm {
    Q_OBJECT
public:
    explicit frmUsers(QWidget* parent = nullptr);

private:
    void Form_Load();
    // The positions the logged-in user may give, "SUPER USER" last and only for a super user.
    void FillPositions();
    // The position list of the logged-in user's own account is locked.
    void lockPosition(bool locked);

    void prepareNew() override;
    bool CheckNewUser() override;
    bool CheckChangedUser() override;
    void WriteUserFields(UserRecord& rec) override;
    void reportNameTaken(const QString& name) override;
    bool mayOpen(const UserAccount& user) const override;
    bool mayDelete() const override;
    void ShowUserFields(const UserAccount& user) override;
    void positionsChanged() override;
    QString deletedNotice() const override;

    QComboBox* cboPosition;
};

}  // namespace tolvane
