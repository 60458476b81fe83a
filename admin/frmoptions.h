#pragma once

#include "admin/optionsstore.h"

#include <QVector>
#include <QWidget>
#include <utility>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings window: the weighbridge settings, the SMS gateway and the time of the daily
// summary. The milk-collection and accounting settings of the same row are never on screen;
// the window keeps them as loaded and writes them back with the rest. A save keeps what another
// program changed since the window loaded (OptionsStore::save), and shows it.
class frmOptions : public QWidget {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);
    ~frmOptions() override;

private:
    void Form_Load();
    void cmdUpdate_Click();
    void cmdClose_Click();
    void ClearTextBoxes();
    // Row to controls: the shown fields into their controls, the rest kept in settings_.
    void LoadOptionsIntoControls();
    // Controls to row: settings_ with the shown fields as the controls hold them.
    tolvane::SettingsRecord SaveOptionsToRecord() const;
    // After a save: the fields another program changed meanwhile, kept by the save, as stored.
    void ShowChangedElsewhere(const tolvane::SettingsRecord& saved);
    // Whether the port can use the typed baud rate; if not, says so and puts the focus there.
    bool BaudRateUsable();
    // Shows which device the chosen port number opens on this machine.
    void showPortDevice();
    void buildLayout();

    QLabel* lblHeader;
    QGroupBox* Frame3;
    QCheckBox* chkOT2;
    QCheckBox* chkAskForBillPrinting;
    QCheckBox* chkOT3;
    QCheckBox* chkOT4;
    QCheckBox* chkClassicalPrinting;
    QCheckBox* chkTareWeight;
    QCheckBox* chkPickWeight;
    QComboBox* cboComPortWeight;
    QLabel* lblComPortDevice;
    QComboBox* cboBaudRate;
    QGroupBox* fraSMSAPI;
    QLineEdit* txtSMSAPI;
    QLineEdit* txtPart2;
    QLineEdit* txtPart3;
    QLineEdit* txtOwnerMobile;
    QDateTimeEdit* dtpTime;
    QPushButton* cmdUpdate;
    QPushButton* cmdClose;

    // The field each shown control edits.
    QVector<std::pair<QString, QWidget*>> bound_;
    // The whole row as last loaded or saved, as the database held it then.
    tolvane::SettingsRecord settings_;
};
