#pragma once

#include "core/runtimeerror.h"

#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace tolvane {

class CoderJob;

// The login window: pick a user, type the password, and the main window opens.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    // Loads the one login window, placed level with the splash, and shows it once loaded. The
    // load checks the company database and takes the daily backup off the window thread, then
    // lists the users; `loaded` runs when the load is over: the window shown or, when the load
    // failed, its error shown and the end of the program asked for. Called again, it starts
    // nothing: it returns the window, and shows it if loaded.
    static frmLogin* ShowLogin(QWidget* splash = nullptr, std::function<void()> loaded = {});
    static frmLogin* instance();

    ~frmLogin() override;

    QFrame* bgUserList = nullptr;
    QFrame* bgUP = nullptr;
    QFrame* bgHWND = nullptr;
    QLabel* imgL1Bg = nullptr;
    QLabel* imgL2BG = nullptr;
    QListWidget* listUser = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QCheckBox* chkRemeberUserName = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdLogin = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // Runs the backup coder off the window thread during the load.
    CoderJob* Huffman = nullptr;

    void cmdNext_Click();
    void cmdBack_Click();
    void cmdLogin_Click();
    void cmdCancel_Click();
    // The backup coder's progress: caption and progress bar.
    void Huffman_Progress(int procent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LoadWork;

    frmLogin();
    void Form_Load(QWidget* splash);
    void FillUserList();
    void TakeAutoBackup();
    void AutoBackupDone(const LoadWork& work);
    void ReportReadOnly(const LoadWork& work);
    void EndLoad(const std::optional<RuntimeError>& failure);
    void ShowPasswordPanel();
    void ShowUserList();

    bool loading_ = false;
    std::function<void()> loaded_;
};

}  // namespace tolvane
