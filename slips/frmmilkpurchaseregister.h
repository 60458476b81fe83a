#pragma once

#include "slips/statementstore.h"

#include <QElapsedTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class StatementModel;

// The slip statement: the weigh slips of a date range narrowed by type, slip number, name
// beginnings and pending/clear state, their nine totals, opening a listed slip, and the export
// to a spreadsheet. The list is built afresh on O.K. and whenever the user comes back to the
// window from another window of the program.
class frmMilkPurchaseRegister : public QWidget {
    Q_OBJECT
public:
    explicit frmMilkPurchaseRegister(QWidget* parent = nullptr);
    ~frmMilkPurchaseRegister() override;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    void cmdPrint_Click();
    void cmdClose_Click();
    void lv1_DblClick();
    void lv1_KeyDown(int keyCode);
    void ShowRegister();

    tolvane::StatementFilter Filter() const;
    // A date box holding typing that is no date yet is said, not filtered on. True when refused.
    bool UnfinishedDateRefused(const QString& notDone);
    void ShowTotals(const tolvane::StatementTotals& totals);
    void ShowProgress(qint64 done, qint64 expected);
    void OpenSelectedSlip();
    // Activation as the user sees it: this window becoming the one worked in.
    void Activated();
    void Deactivated();
    void buildLayout();

    QLabel* lblHeader;
    QDateEdit* dtpFromDate;
    QDateEdit* dtpToDate;
    QComboBox* cboType;
    QLineEdit* txtSearch;
    QLineEdit* txtSearch1;
    QLineEdit* txtSearch2;
    QLineEdit* txtSearch3;
    QLineEdit* txtSearch4;
    QCheckBox* chkPending;
    QCheckBox* chkClear;
    QTableView* lv1;
    QProgressBar* ProgressBar1;
    QLineEdit* txtV1;
    QLineEdit* txtV2;
    QLineEdit* txtV3;
    QLineEdit* txtV4;
    QLineEdit* txtV5;
    QLineEdit* txtV6;
    QLineEdit* txtV7;
    QLineEdit* txtV8;
    QLineEdit* txtV9;
    QPushButton* cmdOK;
    QLabel* lblExported;  // where the last export's workbook is
    QPushButton* cmdPrint;
    QPushButton* cmdClose;

    StatementModel* model_;
    // Set while the user works in another window of the program, so that coming back rebuilds
    // the list; a modal box or another application taking the focus leaves it clear. The first
    // activation lists the day's slips.
    bool refreshOnActivate_ = true;
    bool busy_ = false;
    QElapsedTimer progressPainted_;
    bool placed_ = false;
};
