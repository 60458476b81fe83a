#pragma once

#include "admin/useraccountform.h"

namespace tolvane {

// The super-user editor: every user it adds holds "SUPER USER"; it asks for a full name and a
// password confirmation and applies no rights. Nothing in the program opens it.
class frmSuperUser : public UserAccountForm {
    Q_OBJECT
public:
    explicit frmSuperUser(QWidget* parent = nullptr);

private:
    void Form_Load();
    UserStore store() const override;
    bool CheckNewUser() override;
    bool CheckChangedUser() override;
    void WriteUserFields(UserRecord& rec) override;
    void reportNameTaken(const QString& name) override;
    void ShowUserFields(const UserAccount& user) override;
    void clearFields() override;
    QString deletedNotice() const override;

    QLineEdit* txtName;
    QLineEdit* txtConfirmPassword;
};

}  // namespace tolvane
