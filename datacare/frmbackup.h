#pragma once

#include "datacare/coderform.h"

namespace tolvane {

enum class BackupStep;

// The backup window: writes a coded snapshot of the company database into a folder the user
// picks, named by the chosen company (asking before it replaces a backup there), says where
// it went, and closes when the coder is done.
class frmBackup : public CoderForm {
    Q_OBJECT
public:
    explicit frmBackup(QWidget* parent = nullptr);

private:
    void Form_Load();
    void cmdBrowse_Click();
    void cmdCreateBackup_Click();
    void Command1_Click();
    void BackupDone(BackupStep step, const QString& target);

    QLabel* Label2;
    QLineEdit* txtPath;
    QPushButton* cmdBrowse;
    QPushButton* cmdCreateBackup;
    QPushButton* Command1;
};

}  // namespace tolvane
