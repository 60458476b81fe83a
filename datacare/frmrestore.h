#pragma once

#include "datacare/coderform.h"

namespace tolvane {

// The restore window: the user picks a backup file, and a SUPER USER writes it back into the
// company database once it has been decoded, checked and confirmed. The data it replaces is
// kept beside the database; a backup that cannot be restored changes nothing.
class frmRestore : public CoderForm {
    Q_OBJECT
public:
    explicit frmRestore(QWidget* parent = nullptr);

private:
    void Form_Load();
    void File1_Click();
    void cmdRestore_Click();
    void cmdExit_Click();
    // The decoded backup was checked: ask, then write it into the database.
    void BackupChecked(const QString& backupFile);
    void Restored();
    bool ConfirmRestore(const QString& backupFile, const QString& keepPath);
    void ReportNotRestored(const RuntimeError& error);
    void EndRun();

    QPushButton* File1;
    QLabel* Label1_1;
    QPushButton* cmdRestore;
    QPushButton* cmdExit;
};

}  // namespace tolvane
