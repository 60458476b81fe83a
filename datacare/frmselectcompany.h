#pragma once

#include "datacare/companyfile.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace tolvane {

// The company chooser of the backup and restore windows: lists the company database of the
// data folder with its name and path, and hands the chosen one to the window that opened it.
class frmSelectCompany : public QWidget {
    Q_OBJECT
public:
    explicit frmSelectCompany(QWidget* parent = nullptr);

signals:
    void chosen(const tolvane::CompanyChoice& company);

private:
    void Form_Load();
    void cmdSelect_Click();
    void cmdCancel_Click();

    QTreeWidget* lvCompanies;
    QPushButton* cmdSelect;
    QPushButton* cmdCancel;
    QList<CompanyChoice> companies_;
};

}  // namespace tolvane
