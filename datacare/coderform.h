#pragma once

#include "datacare/coderjob.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tolvane {

class frmSelectCompany;
struct CompanyChoice;

// What the backup and restore windows share: the company rows that the company chooser
// fills, the coder's progress, and the work that runs off the window thread. While the work
// runs the commands are off and the window does not close, so no second run starts and no
// window goes from under its work.
class CoderForm : public QWidget {
    Q_OBJECT
public:
    ~CoderForm() override;
    bool isWorking() const;

protected:
    // callingFormId is what the window tells the company chooser about itself.
    CoderForm(const char* name, const QString& caption, int callingFormId, QWidget* parent);

    // Puts the company rows into grid from row on: the heading, the name and the path with
    // their labels (named Label1_<index>) and the chooser's button; the identifier box is
    // never shown.
    void placeCompanyRows(QGridLayout* grid, int row, const QString& heading, int headingIndex,
                          int nameIndex, int pathIndex);
    // Lays the window out: the picture on the left, grid above the status text and the two
    // commands.
    void arrange(QGridLayout* grid, const char* icon, QPushButton* run, QPushButton* exit);
    // Switched off while the work runs.
    void setCommands(QList<QPushButton*> commands) { commands_ = std::move(commands); }

    // Runs work on a worker thread; done runs on the window thread when it ends, with
    // Huffman->error() telling how it went.
    void startWork(CoderJob::Work work, std::function<void()> done);

    void cmdSelectCompany_Click();
    void Huffman_Progress(int Procent);
    void closeEvent(QCloseEvent* event) override;

    QLineEdit* txtCompanyName;
    QLineEdit* txtCompany;
    QLineEdit* txtCompanyID;
    QPushButton* cmdSelectCompany;
    QLabel* Label3;
    QProgressBar* ProgressBar1;
    CoderJob* Huffman;

private:
    void workFinished();
    void FillCompany(const CompanyChoice& company);

    int callingFormId_;
    QList<QPushButton*> commands_;
    std::function<void()> done_;
    QPointer<frmSelectCompany> chooser_;
};

}  // namespace tolvane
