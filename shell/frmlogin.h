#pragma once

#include <QSize>
#include <QWidget>

class QCheckBox;
class clsHuffman;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace tolvane {

// The login window: pick a user, type the password, and the main window opens.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    // Loads and shows the one login window, placed level with the splash. When the load fails
    // the error is shown and the program ends in order.
    static frmLogin* ShowLogin(QWidget* splash = nullptr);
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
    clsHuffman* Huffman = nullptr;

    void cmdNext_Click();
    void cmdBack_Click();
    void cmdLogin_Click();
    void cmdCancel_Click();
    // The backup coder's progress: caption and progress bar.
    void Huffman_Progress(int procent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmLogin();
    void Form_Load(QWidget* splash);
    void FillUserList();
    void TakeAutoBackup();
    void ShowPasswordPanel();
    void ShowUserList();
};

}  // namespace tolvane
