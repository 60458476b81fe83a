#pragma once

#include "admin/companystore.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The company information window: the company's name, address and city, which every printed
// slip and the main window's caption carry. The other details of the row are not on screen and
// a save leaves them as stored; it writes only the fields changed here and keeps what another
// program changed since the window showed them (CompanyStore::save).
class frmCompany : public QWidget {
    Q_OBJECT
public:
    explicit frmCompany(QWidget* parent = nullptr);
    ~frmCompany() override;

private:
    void Form_Load();
    void cmdUpdate_Click();
    void cmdClose_Click();
    void ClearTextBoxes();
    // Row to boxes.
    void ShowCompany();
    // Boxes to the details a save writes.
    tolvane::CompanyDetails SaveCompanyFields() const;
    void buildLayout();

    QLabel* lblHeader;
    QLineEdit* txtCompanyName;
    QLineEdit* txtAddress;
    QLineEdit* txtAddress2;
    QLineEdit* txtCity;
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;
    // The details as the boxes were last filled from the database.
    tolvane::CompanyDetails shown_;
};
