#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace tolvane {

class Row;

// The start-up picture, shown for two seconds before the login window.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    frmSplash();
    QTimer* Timer1 = nullptr;
    QLabel* picture = nullptr;  // the window's picture
    // How far the daily backup is, while the login loads behind the splash.
    QProgressBar* backupProgress = nullptr;

    // The picture drawn into the program, shown when no other source has one.
    static QPixmap BuiltInPicture();
    void Timer1_Timer();

protected:
    void mousePressEvent(QMouseEvent*) override {}  // clicking does not skip the wait

private:
    void Form_Load();
    void LoadSplashPicture();
    void ShowBackupProgress(int procent);
};

// Loads the picture held in a binary field of a row; false when there is none or it is not a
// picture. Shows nothing.
bool LoadPictureFromField(QLabel* target, const Row& row, const QString& fieldName);

// Starts the program: shows the splash. False, after the error box, when it cannot show.
bool Main();

}  // namespace tolvane
