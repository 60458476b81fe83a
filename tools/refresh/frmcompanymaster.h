#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace tolvane {

inline constexpr char kRefreshTitle[] = "Refresh";

// The Refresh program's window: lists the company databases found anywhere under a folder
// tree with their company and the first day of their financial year, and compacts the chosen
// one in place (F7). F2 lets the operator type another folder, F3 picks one; Esc ends.
class frmCompanyMaster : public QWidget {
    Q_OBJECT
public:
    explicit frmCompanyMaster(QWidget* parent = nullptr);
    ~frmCompanyMaster() override;

    // Adds an entry to LV1 for every company database in strFolder and below it.
    void ListFolders(const QString& strFolder);
    // Compacts and repairs one database file in place and says so. Traps nothing.
    void CompactRepairAccessDB(const QString& sDBFILE, const QString& sPASSWORD);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void LV1_Click();
    void LV1_KeyUp();
    void LV1_DblClick();
    // True when the key was handled and goes no further.
    bool LV1_KeyDown(int keyCode);
    bool txtDefaultPath_KeyDown(int keyCode);

    void buildLayout();
    // F3 (pick first) and Enter: list the folder of the path box, or say it is not valid.
    void ListPathBox(bool pickFolder);
    void RefreshChosenCompany();
    void ShowSelectedFolder();
    void LockPathBox(bool locked);

    QLabel* lblHeader;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* txtDefaultPath;
    QTreeWidget* LV1;
    QLabel* Label1;
    QLineEdit* txtSearch;
};

}  // namespace tolvane
